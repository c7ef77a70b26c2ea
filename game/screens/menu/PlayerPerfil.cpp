/*
 * Sets how a chooser card looks from whether its partner is owned. SetUnlocked keeps the flag,
 * tints card and portrait, and passes a star count to SetLevel, which switches the star objects.
 */
#include "game/screens/menu/PlayerPerfil.h"

#include <algorithm>

#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Image.h"

namespace truco {

void PlayerPerfil::SetLevel(int idLevel) {
  if (idLevel <= 0) {
    for (engine::Object* star : imgStars)
      if (star) star->SetActive(false);
    return;
  }
  // Stars past the count keep what they showed, as the card was made.
  for (int i = 0; i < std::min(idLevel, 5); ++i)
    if (imgStars[i]) imgStars[i]->SetActive(true);
}

void PlayerPerfil::SetUnlocked(bool unlocked, int rarity, engine::Color on, engine::Color off) {
  havePco = unlocked;
  if (imgCard) imgCard->color = unlocked ? on : off;
  if (imgPerfil) imgPerfil->color = unlocked ? engine::Color::White() : engine::Color{0.3f, 0.3f, 0.3f, 1};
  // The added one keeps an owned card of rarity 0 apart from a locked one: rarity 0 shows one
  // star, rarity 2 shows three, and 0 hides them all.
  SetLevel(unlocked ? rarity + 1 : 0);
}

int PlayerPerfil::StarsShown() const {
  int n = 0;
  for (engine::Object* star : imgStars) n += star && star->activeSelf() ? 1 : 0;
  return n;
}

}  // namespace truco
