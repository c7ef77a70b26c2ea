/*
 * Turns an index and a gender into a repeatable portrait: they seed a look, two adjustments tame
 * it, and CharacterArt paints it before softening and grain finish the photo.
 */
#include "game/art/BotPhotoArt.h"

#include "game/art/CharacterArt.h"

namespace truco {

const std::vector<std::string>& BotPhotoArt::MenNames() {
  static const std::vector<std::string> names{"Rafael", "Bruno", "Thiago", "Felipe", "Gustavo", "Rodrigo",
                                              "Marcelo", "Diego", "Leandro", "Vinícius", "André", "Júnior"};
  return names;
}

const std::vector<std::string>& BotPhotoArt::WomenNames() {
  static const std::vector<std::string> names{"Juliana", "Fernanda", "Camila", "Patrícia", "Aline", "Bruna",
                                              "Larissa", "Vanessa", "Priscila", "Carla", "Letícia", "Natália"};
  return names;
}

void BotPhotoArt::Draw(engine::Painter& p, int index, bool female) {
  p.Clear(engine::Color::Clear());
  // The index, not the nickname, feeds both seeds, so reordering a name list gives its names other
  // faces. Index 3 seeds the look with 7094 and the grain with 105 or 106.
  CharacterLook look = CharacterLook::FromSeed(std::uint64_t(7001 + index * 31), female);
  // Nobody poses for a profile photo in a bandana and a straw hat.
  if (look.accessory == Accessory::Bandana || look.accessory == Accessory::StrawHat) look.accessory = Accessory::None;
  if (look.hair.b > look.hair.r + 0.1f) look.hair = engine::Color::Rgb8(46, 32, 24);
  CharacterArt::Draw(p, look, 0, 0, kSize, CharacterStyle::Photo);
  p.Soften(1);
  p.AddGrain(0.03, std::uint64_t(index * 2 + (female ? 1 : 0) + 99));
}

}  // namespace truco
