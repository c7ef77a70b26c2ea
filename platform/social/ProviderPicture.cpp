/*
 * Draws an account's badge in memory with cairo and returns it encoded as PNG. The subject alone
 * decides the colour, through a hash turned into a hue, and the name gives only the letter.
 * Nothing is kept between calls.
 */
#include "platform/social/ProviderPicture.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>

namespace social {
namespace {

// cairo hands over the PNG in pieces, in order, so each is appended to the string behind closure.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string ProviderPicture::Png(const std::string& name, const std::string& subject, int size) {
  std::uint32_t hash = 2166136261u;
  for (char c : subject) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  // The hue runs from 0 to just under 6, one unit per switch case. With hash % 360 = 90 it is 1.5
  // and x is 0.5, so case 1 gives (0.5, 1, 0), which shade turns into (0.5, 0.75, 0.25).
  const double hue = (hash % 360) / 60.0;
  const double x = 1 - std::fabs(std::fmod(hue, 2) - 1);
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(hue)) {
    case 0: r = 1, g = x; break;
    case 1: r = x, g = 1; break;
    case 2: g = 1, b = x; break;
    case 3: g = x, b = 1; break;
    case 4: r = x, b = 1; break;
    default: r = 1, b = x; break;
  }
  auto shade = [](double v) { return 0.25 + 0.5 * v; };

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.93, 0.93, 0.9);
  cairo_paint(cr);
  cairo_arc(cr, size / 2.0, size / 2.0, size * 0.46, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, shade(r), shade(g), shade(b));
  cairo_fill(cr);

  const std::string initial = name.empty() ? "?" : std::string(1, name[0]);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size * 0.5);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, initial.c_str(), &extents);
  // Centres the ink rather than the pen position: with size 128, width 40 and x_bearing 4 the pen
  // starts at 40 and the ink spans 44 to 84.
  cairo_move_to(cr, size / 2.0 - extents.width / 2 - extents.x_bearing, size / 2.0 - extents.height / 2 - extents.y_bearing);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_show_text(cr, initial.c_str());

  std::string png;
  cairo_surface_flush(surface);
  cairo_surface_write_to_png_stream(surface, Append, &png);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return png;
}

}  // namespace social
