/*
 * Draws the card faces and the card back and writes them as two PNG files, to be looked at by eye.
 */
#include "game/ui/art/CardArt.h"

#include <gtest/gtest.h>

#include "platform/engine/draw/Painter.h"

namespace truco {
namespace {

TEST(CardArt, SheetScratch) {
  // Ten ranks across and four suits down, each card at half size.
  engine::Painter sheet(CardArt::kWidth * 10 / 2, CardArt::kHeight * 4 / 2);
  sheet.Clear(engine::Color::Rgb8(20, 90, 50));
  const int ranks[10] = {1, 2, 3, 4, 8, 9, 10, 11, 12, 13};
  for (int s = 0; s < 4; ++s)
    for (int i = 0; i < 10; ++i) {
      engine::Painter card(CardArt::kWidth, CardArt::kHeight);
      CardArt::DrawFace(card, ranks[i], s);
      cairo_t* cr = sheet.cr();
      // Saving and restoring keeps one card's shift and scale from adding to the next. The shift
      // comes before the scale, so it counts in whole sheet pixels and isn't halved.
      cairo_save(cr);
      cairo_translate(cr, i * CardArt::kWidth / 2, s * CardArt::kHeight / 2);
      cairo_scale(cr, 0.5, 0.5);
      cairo_set_source_surface(cr, cairo_get_target(card.cr()), 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    }
  sheet.WritePng(std::string(TRUCO_ART_SHEET_DIR) + "/cards-scratch.png");
  engine::Painter back(CardArt::kWidth, CardArt::kHeight);
  CardArt::DrawBack(back);
  back.WritePng(std::string(TRUCO_ART_SHEET_DIR) + "/back-scratch.png");
}

}  // namespace
}  // namespace truco
