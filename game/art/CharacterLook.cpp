/*
 * Turns a number and a sex into a complete appearance by drawing from short tables and ranges with
 * one seeded random generator. FromSeed creates the generator and then fills a CharacterLook field
 * by field, with Pick choosing from the tables. All choices consume the same stream, so the order
 * of calls is part of the result: adding, removing or moving a draw changes what later fields get
 * for existing seeds.
 */
#include "game/art/CharacterLook.h"

#include "platform/engine/core/Random.h"

namespace truco {

using engine::Color;

namespace {

// N comes from the array type, so the range follows the table's length. The upper bound is
// exclusive, which keeps the index at N - 1 or below.
template <class T, size_t N>
const T& Pick(engine::Random& r, const T (&items)[N]) {
  return items[r.Range(0, int(N))];
}

}  // namespace

CharacterLook CharacterLook::FromSeed(std::uint64_t seed, bool female) {
  // The offsets give a man and a woman with the same seed different generator inputs; seed 0 gives
  // 13 and 77. The product wraps modulo 2^64, which is defined for unsigned numbers.
  engine::Random r(seed * 0x9E3779B97F4A7C15ULL + (female ? 77 : 13));
  CharacterLook l;
  l.female = female;
  const Color skins[] = {Color::Rgb8(255, 224, 196), Color::Rgb8(244, 204, 168), Color::Rgb8(226, 180, 140),
                         Color::Rgb8(198, 146, 104), Color::Rgb8(160, 108, 72),  Color::Rgb8(118, 78, 52),
                         Color::Rgb8(236, 192, 150), Color::Rgb8(90, 60, 42)};
  l.skin = Pick(r, skins);
  // Order matters here: entries 0 to 7 are the natural colours, 8 and 9 the dyed ones, and the
  // literal bounds below must follow any change to the table. One draw picks the group and a
  // second the entry inside it.
  const Color hairs[] = {Color::Rgb8(30, 24, 22),   Color::Rgb8(58, 40, 28),  Color::Rgb8(96, 62, 36),
                         Color::Rgb8(150, 102, 58), Color::Rgb8(226, 186, 110), Color::Rgb8(168, 72, 36),
                         Color::Rgb8(150, 150, 156), Color::Rgb8(40, 30, 26),  Color::Rgb8(120, 50, 130),
                         Color::Rgb8(30, 90, 160)};
  // Dyed colours are rarer than natural ones.
  l.hair = hairs[r.Value() < 0.9f ? r.Range(0, 8) : r.Range(8, 10)];
  const Color eyes[] = {Color::Rgb8(70, 44, 26), Color::Rgb8(40, 28, 20), Color::Rgb8(60, 110, 60),
                        Color::Rgb8(60, 100, 160), Color::Rgb8(110, 80, 40)};
  l.eyes = Pick(r, eyes);
  const Color shirts[] = {Color::Rgb8(200, 40, 50),  Color::Rgb8(30, 90, 180),  Color::Rgb8(250, 200, 40),
                          Color::Rgb8(30, 140, 80),  Color::Rgb8(240, 240, 236), Color::Rgb8(40, 40, 46),
                          Color::Rgb8(240, 120, 40), Color::Rgb8(120, 60, 160),  Color::Rgb8(20, 160, 170),
                          Color::Rgb8(230, 90, 140), Color::Rgb8(110, 80, 50),   Color::Rgb8(80, 110, 60)};
  l.shirt = Pick(r, shirts);
  l.shirtTrim = Pick(r, shirts);
  l.accessoryColor = Pick(r, shirts);
  const Color backs[] = {Color::Rgb8(90, 170, 220), Color::Rgb8(250, 190, 90), Color::Rgb8(140, 210, 140),
                         Color::Rgb8(230, 140, 150), Color::Rgb8(170, 150, 230), Color::Rgb8(120, 200, 200),
                         Color::Rgb8(240, 220, 140), Color::Rgb8(200, 200, 210)};
  l.background = Pick(r, backs);
  l.backgroundDark = l.background * Color{0.62f, 0.62f, 0.7f, 1};
  l.faceWidth = r.Range(0.9f, 1.08f);
  l.jaw = female ? r.Range(0.0f, 0.4f) : r.Range(0.2f, 1.0f);
  l.browTilt = r.Range(-0.6f, 0.8f);
  l.nose = r.Range(0, 3);
  if (female) {
    // Repeats act as weights: Long holds two of the nine entries here, as None holds two of six
    // among the beards below.
    const HairStyle styles[] = {HairStyle::Long, HairStyle::Ponytail, HairStyle::Bun,   HairStyle::Bob,
                                HairStyle::Curly, HairStyle::Braids,  HairStyle::Long,  HairStyle::Afro,
                                HairStyle::Short};
    l.hairStyle = Pick(r, styles);
    l.earrings = r.Value() < 0.55f;
  } else {
    const HairStyle styles[] = {HairStyle::Bald,  HairStyle::Buzz, HairStyle::Short,  HairStyle::SidePart,
                                HairStyle::Curly, HairStyle::Afro, HairStyle::Mohawk, HairStyle::Short,
                                HairStyle::SidePart, HairStyle::Long};
    l.hairStyle = Pick(r, styles);
    const FacialHair beards[] = {FacialHair::None, FacialHair::None, FacialHair::Stubble, FacialHair::Moustache,
                                 FacialHair::Beard, FacialHair::Goatee};
    l.facialHair = Pick(r, beards);
  }
  const Mouth mouths[] = {Mouth::Smile, Mouth::Grin, Mouth::Neutral, Mouth::Smirk, Mouth::Smile};
  l.mouth = Pick(r, mouths);
  const Accessory acc[] = {Accessory::None,     Accessory::None,     Accessory::Glasses,  Accessory::Sunglasses,
                           Accessory::Cap,      Accessory::StrawHat, Accessory::Headband, Accessory::Bandana,
                           Accessory::None,     Accessory::Glasses};
  l.accessory = Pick(r, acc);
  const Shirt shirtsStyles[] = {Shirt::Tee, Shirt::Collar, Shirt::Hoodie, Shirt::Jacket, Shirt::Jersey};
  l.shirtStyle = Pick(r, shirtsStyles);
  // The short circuit means a woman uses no draw here, so her freckles take the next number
  // instead.
  l.chain = !female && r.Value() < 0.25f;
  l.freckles = r.Value() < 0.15f;
  return l;
}

}  // namespace truco
