/*
 * Checks the pictures the art library draws: names, sizes, distinctness, a few sampled colours,
 * and what a lookup outside the range returns. The tests share one library, so its cache carries
 * over from test to test, and the one that counts cached pictures clears it first. At unpacks
 * single pixels for the colour checks and for the contact sheet, while ExpectDistinct compares
 * whole pictures and names. The last test lays the pictures out on one page and writes it as a
 * PNG.
 */
#include "game/art/ArtLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <thread>

#include "game/art/BadgeArt.h"
#include "game/art/BotPhotoArt.h"
#include "game/art/CardArt.h"
#include "game/art/PortraitArt.h"
#include "game/economy/ImagesHumanBot.h"
#include "game/economy/ImagesManager.h"
#include "game/economy/ImagesParceiros.h"
#include "game/economy/Itens.h"
#include "game/art/TableLayout.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/draw/Painter.h"

namespace truco {
namespace {

// Channels as integers from 0 to 255, so they can be subtracted without wrapping.
struct Rgba {
  int r, g, b, a;
};

// Red sits in the lowest byte and alpha in the highest: 0xff0000ff unpacks to r 255, g 0, b 0, a
// 255.
Rgba At(const engine::Sprite& s, int x, int y) {
  std::uint32_t px = s.Pixel(x, y);
  return {int(px & 0xff), int((px >> 8) & 0xff), int((px >> 16) & 0xff), int(px >> 24)};
}

// Colour components run from 0 to 1 and are scaled to 255 first. Alpha is left out, so the result
// runs from 0 to about 441, the distance from black to white.
double Distance(Rgba p, engine::Color c) {
  return std::hypot(p.r - c.r * 255, p.g - c.g * 255, p.b - c.b * 255);
}

// Pictures that differ only in a few pixels would look the same to a player.
double MeanDifference(const engine::Sprite& a, const engine::Sprite& b) {
  // Both pictures must have the same number of pixels, since b is read at a's indices. The mean
  // runs over all four channels: a difference of 24 in one channel of every pixel gives 24 / 4 =
  // 6.
  double sum = 0;
  for (size_t i = 0; i < a.pixels().size(); ++i) {
    std::uint32_t x = a.pixels()[i], y = b.pixels()[i];
    for (int k = 0; k < 32; k += 8) sum += std::abs(int((x >> k) & 0xff) - int((y >> k) & 0xff));
  }
  return sum / (a.pixels().size() * 4.0);
}

// The assertion on null leaves this helper and not the calling test, so the sprites after a null
// go unchecked while the caller carries on.
void ExpectDistinct(const std::vector<engine::SpritePtr>& sprites, const char* what) {
  std::set<std::vector<std::uint32_t>> seen;
  std::set<std::string> names;
  for (const auto& s : sprites) {
    ASSERT_NE(s, nullptr) << what;
    EXPECT_TRUE(seen.insert(s->pixels()).second) << what << " " << s->name() << " repeats a picture";
    EXPECT_TRUE(names.insert(s->name()).second) << what << " " << s->name() << " repeats a name";
  }
}

// The contact sheet: every kind of picture on one page, for people to look at.
class ContactSheet {
 public:
  ContactSheet(int w, int h) : p_(w, h) {
    // The gradient becomes the current source, and the paint that follows fills the page with it.
    // This has to come before any picture or label.
    p_.SetLinear(0, 0, 0, h, {{0, engine::Color::Rgb8(40, 44, 52)}, {1, engine::Color::Rgb8(20, 22, 26)}});
    cairo_paint(p_.cr());
  }
  // Copies the sprite into a temporary cairo surface and draws it with its top left corner at x,
  // y. One factor scales both axes, so the height follows from the width.
  void Place(const engine::Sprite& s, double x, double y, double width) {
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.width(), s.height());
    // Cairo asks for a flush before its pixels are written directly and for mark_dirty afterwards;
    // otherwise it may work from stale contents.
    cairo_surface_flush(surf);
    unsigned char* data = cairo_image_surface_get_data(surf);
    int stride = cairo_image_surface_get_stride(surf);
    for (int yy = 0; yy < s.height(); ++yy)
      for (int xx = 0; xx < s.width(); ++xx) {
        Rgba c = At(s, xx, yy);
        // The stride is in bytes and may include padding, so it is applied to the byte pointer
        // before the cast; xx then counts whole pixels. Cairo wants ARGB with colour premultiplied
        // by alpha: red 200 at alpha 128 is stored as 200 * 128 / 255 = 100.
        auto* out = reinterpret_cast<std::uint32_t*>(data + yy * stride) + xx;
        *out = (std::uint32_t(c.a) << 24) | (std::uint32_t(c.r * c.a / 255) << 16) |
               (std::uint32_t(c.g * c.a / 255) << 8) | std::uint32_t(c.b * c.a / 255);
      }
    cairo_surface_mark_dirty(surf);
    cairo_t* cr = p_.cr();
    cairo_save(cr);
    // Translating before scaling keeps x and y in page units; the other way round they would be
    // multiplied by k too.
    cairo_translate(cr, x, y);
    double k = width / s.width();
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, surf, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    // Brings back the previous transform and source, so the next Place or Label starts from page
    // coordinates.
    cairo_restore(cr);
    cairo_surface_destroy(surf);
  }
  void Label(const std::string& text, double x, double y) {
    engine::TextStyle t;
    t.size = 22;
    t.bold = true;
    t.align = engine::TextAlign::Left;
    t.color = engine::Color::Rgb8(230, 230, 230);
    p_.Text(text, x, y, t);
  }
  bool Write(const std::string& path) { return p_.WritePng(path); }

 private:
  engine::Painter p_;
};

class ArtLibraryTest : public ::testing::Test {
 protected:
  // The shared instance, not a fresh one: pictures made by an earlier test may already be cached.
  ArtLibrary& art = ArtLibrary::Shared();
};

TEST_F(ArtLibraryTest, CardFacesAreNamedRankDashSuitAndSizedAlike) {
  std::vector<engine::SpritePtr> faces = art.CardFaces();
  ASSERT_EQ(faces.size(), 40u);
  EXPECT_EQ(faces.front()->name(), "1-0") << "natural order starts with QUATRO-OUROS";
  EXPECT_EQ(faces.back()->name(), "13-3") << "and ends with TRES-PAUS";
  ExpectDistinct(faces, "card");
  for (const auto& f : faces) {
    EXPECT_EQ(f->width(), CardArt::kWidth);
    EXPECT_EQ(f->height(), CardArt::kHeight);
    // Compares pointers, so the lookup must return the very same sprite and not an equal copy.
    EXPECT_EQ(art.CardByName(f->name()), f) << "cached and found by name";
  }
  EXPECT_EQ(art.CardByName(" 13-2 ")->name(), "13-2");
  // Covers ranks that have no card (5, 7, 14, 0), a suit past 3, a missing part, letters, an empty
  // name and a third part. Spaces around a name, as above, are accepted.
  for (const char* bad : {"5-0", "7-1", "14-0", "1-4", "0-0", "13", "-2", "a-b", "", "13-2-1"})
    EXPECT_EQ(art.CardByName(bad), nullptr) << bad;
  EXPECT_EQ(art.Card(13, 2), art.CardByName("13-2"));
  EXPECT_NE(art.CardBack(), nullptr);
}

TEST_F(ArtLibraryTest, SuitsAreInkedRedOrBlack) {
  // The corner index of a four sits at the top left; count strongly red and
  // dark pixels there.
  for (int suit = 0; suit < 4; ++suit) {
    engine::SpritePtr four = art.Card(1, suit);
    int red = 0, dark = 0;
    // The window is 58 by 68, or 3944 pixels. The suit's own ink must fill more than 200 of them
    // and the other ink fewer than 20, which leaves room for blended edges.
    for (int y = 12; y < 80; ++y)
      for (int x = 12; x < 70; ++x) {
        Rgba c = At(*four, x, y);
        // A pixel cannot count as both, since red above 150 excludes red below 70.
        if (c.r > 150 && c.g < 80 && c.b < 90) ++red;
        if (c.r < 70 && c.g < 70 && c.b < 70) ++dark;
      }
    bool shouldBeRed = suit == 0 || suit == 2;
    EXPECT_GT(shouldBeRed ? red : dark, 200) << "suit " << suit;
    EXPECT_LT(shouldBeRed ? dark : red, 20) << "suit " << suit;
  }
}

TEST_F(ArtLibraryTest, PortraitsAreDistinctAndShowTheirRarity) {
  std::vector<engine::SpritePtr> portraits = art.Portraits();
  ASSERT_EQ(portraits.size(), size_t(Itens::kCount));
  ExpectDistinct(portraits, "portrait");
  for (int id = 1; id <= Itens::kCount; ++id) {
    // Partner ids start at 1 and the vector at 0, so partner 7 is at index 6.
    const engine::Sprite& s = *portraits[id - 1];
    EXPECT_EQ(s.name(), "parceiro" + std::to_string(id));
    EXPECT_EQ(s.width(), PortraitArt::kSize);
    EXPECT_EQ(s.height(), PortraitArt::kSize);
    EXPECT_EQ(art.Portrait(id), portraits[id - 1]);
    // The frame's metal, sampled on the left edge, is nearest its rarity's colour.
    Rgba frame = At(s, 6, PortraitArt::kSize / 2);
    int rarity = Itens::GetPcoDefinition(id).rarity, nearest = 0;
    // Picks the closest of the four rarity colours; on a tie the lower rarity stays. Comparing
    // with all four avoids a fixed tolerance for the shading of the metal.
    for (int r = 1; r < 4; ++r)
      if (Distance(frame, PortraitArt::RarityColor(r)) < Distance(frame, PortraitArt::RarityColor(nearest))) nearest = r;
    EXPECT_EQ(nearest, rarity) << "partner " << id;
  }
  // Compares neighbours, partner id at index id - 1 with partner id + 1 at index id. Stopping one
  // short of kCount keeps the second index inside the vector.
  for (int id = 1; id < Itens::kCount; ++id)
    EXPECT_GT(MeanDifference(*portraits[id - 1], *portraits[id]), 6.0) << "partners " << id << " and " << id + 1;
  EXPECT_EQ(art.Portrait(0), nullptr);
  EXPECT_EQ(art.Portrait(131), nullptr);
}

TEST_F(ArtLibraryTest, BotPhotosCarryTheirNicknames) {
  for (bool female : {false, true}) {
    auto photos = art.BotPhotos(female);
    const auto& names = female ? BotPhotoArt::WomenNames() : BotPhotoArt::MenNames();
    ASSERT_EQ(photos.size(), names.size());
    ExpectDistinct(photos, "bot photo");
    // The photos follow the order of the name list, so one index serves both.
    for (size_t i = 0; i < photos.size(); ++i) EXPECT_EQ(photos[i]->name(), names[i]);
    EXPECT_EQ(art.BotPhoto(female, int(names.size())), nullptr);
  }
}

TEST_F(ArtLibraryTest, BadgesSignalsFramesIconsAndTables) {
  auto badges = art.Badges();
  ASSERT_EQ(badges.size(), size_t(BadgeArt::kMaxLevel + 1));
  ExpectDistinct(badges, "badge");
  // Badge levels are clamped to the ends: 151 gives the badge of 150 and -3 that of 0. Signals
  // differ, as an index past their end gives null.
  EXPECT_EQ(art.Badge(151), badges[150]);
  EXPECT_EQ(art.Badge(-3), badges[0]);
  EXPECT_EQ(badges[37]->name(), "patente37");

  auto signals = art.Signals();
  ExpectDistinct(signals, "signal");
  EXPECT_EQ(art.Signal(5), nullptr);

  ExpectDistinct({art.Frame(FrameKind::Ally), art.Frame(FrameKind::Enemy), art.Frame(FrameKind::Special)}, "frame");
  // The frame's window is see-through so the portrait shows.
  engine::SpritePtr ally = art.Frame(FrameKind::Ally);
  EXPECT_EQ(At(*ally, FrameArt::kSize / 2, FrameArt::kSize / 2).a, 0);
  // 20 pixels in from the left edge lies on the frame itself, which must be nearly opaque.
  EXPECT_GT(At(*ally, 20, FrameArt::kSize / 2).a, 200);

  std::vector<engine::SpritePtr> icons;
  for (IconKind k : IconArt::All()) icons.push_back(art.Icon(k));
  ExpectDistinct(icons, "icon");

  const auto& layouts = TableLayout::All();
  std::vector<engine::SpritePtr> tables;
  for (int i = 0; i < int(layouts.size()); ++i) {
    tables.push_back(art.Table(i));
    ASSERT_NE(tables.back(), nullptr);
    // Cross-multiplying tests for 16:9 without rounding: for 960 by 540 both sides are 1036800.
    EXPECT_EQ(tables.back()->width() * 1080, tables.back()->height() * 1920) << "the canvas's shape";
    // Felt of the layout's own colour between the middle and the left seat.
    const double k = tables.back()->width() / 1920.0;
    // The point is given on a 1920 by 1080 canvas and scaled to the picture: at width 960, k is
    // 0.5 and (540, 600) becomes (270, 300).
    Rgba felt = At(*tables.back(), int((960 - 420) * k), int((540 + 60) * k));
    EXPECT_LT(Distance(felt, layouts[i].felt), 70) << layouts[i].name;
  }
  ExpectDistinct(tables, "table");
  EXPECT_EQ(art.Table(int(layouts.size())), nullptr);
}

TEST_F(ArtLibraryTest, ASetMadeAheadLandsInTheLibraryWithoutHoldingTheCaller) {
  // Without this, tables cached by earlier tests would make the first MakeAhead return true. Once
  // it has returned false, the call is repeated until the whole set is in the cache.
  art.Clear();
  const size_t tables = TableLayout::All().size();
  EXPECT_FALSE(art.MakeAhead(ArtLibrary::Set::Tables));
  EXPECT_EQ(art.cachedCount(), 0u) << "drawn on other threads, not by the call";
  while (!art.MakeAhead(ArtLibrary::Set::Tables)) std::this_thread::yield();
  ASSERT_EQ(art.cachedCount(), tables);
  // Held across the second Clear, so that the table drawn ahead can be compared with one drawn on
  // request.
  const engine::SpritePtr ahead = art.Table(2);
  EXPECT_EQ(art.cachedCount(), tables) << "found in the library, not drawn again";
  EXPECT_TRUE(art.MakeAhead(ArtLibrary::Set::Tables)) << "nothing left to make";
  // The same picture as one drawn when asked for.
  art.Clear();
  const engine::SpritePtr asked = art.Table(2);
  // Different pointers prove that the table was drawn again, so the pixel check compares two
  // separate drawings.
  ASSERT_NE(ahead, asked);
  // EXPECT_TRUE on the comparison keeps a failure from printing both pixel vectors.
  EXPECT_TRUE(ahead->pixels() == asked->pixels());
}

TEST_F(ArtLibraryTest, FillsThePictureSetsTheScreensRead) {
  engine::Engine engine;
  auto* parceiros = engine::Object::Create("ImagesParceiros")->AddComponent<ImagesParceiros>();
  auto* bots = engine::Object::Create("ImagesHumanBot")->AddComponent<ImagesHumanBot>();
  auto* manager = engine::Object::Create("ImagesManager")->AddComponent<ImagesManager>();
  art.FillImagesParceiros(*parceiros);
  art.FillImagesHumanBot(*bots);
  art.FillImagesManager(*manager);
  ASSERT_EQ(parceiros->perfilImages.size(), 130u);
  // GetImage counts from 0, so index 6 holds partner 7.
  EXPECT_EQ(parceiros->GetImage(6)->name(), "parceiro7");
  EXPECT_EQ(bots->GetHumanBots().size(), BotPhotoArt::MenNames().size() + BotPhotoArt::WomenNames().size());
  EXPECT_EQ(manager->GetInappSprite(ImagesManager::kInappLegendary)->name(), "legendary01");
  EXPECT_EQ(manager->GetInappSprite(ImagesManager::kInappTradicional)->name(), "tradiciona01");
  EXPECT_EQ(manager->portraitSpecial->name(), "portraitSpecial");
}

// y is the top of the current section, and each block adds its height to it. The page size is
// fixed, so a taller section or another row also needs a larger sheet.
TEST_F(ArtLibraryTest, ContactSheet) {
  ContactSheet sheet(2400, 2620);
  double y = 20;
  sheet.Label("Cards", 20, y + 10);
  auto faces = art.CardFaces();
  // Ten cards to a row: card 37 falls in column 7 of row 3, at x = 20 + 7 * 160 = 1140 and y = 50
  // + 3 * 214 = 692.
  for (int i = 0; i < 40; ++i) sheet.Place(*faces[i], 20 + (i % 10) * 160, y + 30 + (i / 10) * 214, 150);
  sheet.Place(*art.CardBack(), 1640, y + 30, 150);
  y += 30 + 4 * 214 + 20;
  sheet.Label("Partners (rarity in the frame)", 20, y + 10);
  auto portraits = art.Portraits();
  for (int i = 0; i < 130; ++i) sheet.Place(*portraits[i], 20 + (i % 26) * 90, y + 30 + (i / 26) * 90, 86);
  y += 30 + 5 * 90 + 20;
  sheet.Label("Bots, frames, signals, icons", 20, y + 10);
  auto men = art.BotPhotos(false), women = art.BotPhotos(true);
  // Takes the first twelve of each list, so both need at least that many photos.
  for (int i = 0; i < 12; ++i) {
    sheet.Place(*men[i], 20 + i * 100, y + 30, 96);
    sheet.Place(*women[i], 20 + i * 100, y + 130, 96);
  }
  double fx = 1240;
  for (FrameKind k : {FrameKind::Ally, FrameKind::Enemy, FrameKind::Special}) {
    // The portrait goes down first and the frame over it. An inset of 16 on each side centres it:
    // 16 + 158 + 16 = 190. The index picks portraits 40 apart and has to stay below 130.
    sheet.Place(*portraits[int(k) * 40 + 3], fx + 16, y + 46, 158);
    sheet.Place(*art.Frame(k), fx, y + 30, 190);
    fx += 200;
  }
  auto signals = art.Signals();
  for (int i = 0; i < 5; ++i) sheet.Place(*signals[i], 20 + i * 180, y + 240, 170);
  double ix = 940;
  for (IconKind k : IconArt::All()) {
    engine::SpritePtr icon = art.Icon(k);
    sheet.Place(*icon, ix, y + 240, icon->width() * 0.6);
    // Icons differ in width, so x advances by each one's drawn width plus a gap: an icon 128 wide
    // moves it by 76.8 + 14 = 90.8.
    ix += icon->width() * 0.6 + 14;
  }
  y += 420;
  sheet.Label("Rank badges 0-150", 20, y + 10);
  auto badges = art.Badges();
  // 151 badges at 38 to a row need four rows, which is the 4 in the step below.
  for (int i = 0; i <= 150; ++i) sheet.Place(*badges[i], 20 + (i % 38) * 62, y + 30 + (i / 38) * 62, 60);
  y += 30 + 4 * 62 + 20;
  sheet.Label("Tables", 20, y + 10);
  for (int i = 0; i < 5; ++i) sheet.Place(*art.Table(i), 20 + i * 474, y + 30, 464);
  std::string path = std::string(TRUCO_ART_SHEET_DIR) + "/art-contact-sheet.png";
  ASSERT_TRUE(sheet.Write(path)) << path;
  std::printf("contact sheet: %s (%zu pictures cached, %.1f MB)\n", path.c_str(), art.cachedCount(),
              art.cachedBytes() / 1048576.0);
}

}  // namespace
}  // namespace truco
