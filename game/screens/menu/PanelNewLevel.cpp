/*
 * Builds the level-up popup and fills it in one call. Spawn lays a full-size backdrop over the
 * canvas, makes the backdrop itself a button, and places the two badges, the arrow and the new
 * level's number on a panel. A tap runs OnButtonClick, which destroys the whole popup. It stores
 * no progress: the caller saves the new level.
 */
#include "game/screens/menu/PanelNewLevel.h"

#include <string>

#include "game/art/ArtLibrary.h"
#include "game/audio/SoundController.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/menu/MenuWidgets.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Object;

PanelNewLevel* PanelNewLevel::Spawn(Object* canvas, int oldLevel, int newLevel) {
  Object* back = UiBuilder::Backdrop(canvas, kName);
  // With stretched anchors sizeDelta is the difference from the parent's size, so zero offset and
  // zero size fill the canvas exactly.
  back->rectTransform().Stretch();
  back->rectTransform().anchoredPosition = {0, 0};
  back->rectTransform().sizeDelta = {0, 0};
  auto* c = back->AddComponent<PanelNewLevel>();
  auto* tap = back->AddComponent<engine::Button>();
  // With no target graphic the button has nothing to tint when pressed, so the backdrop keeps its
  // colour.
  tap->targetGraphic = nullptr;
  tap->AddListener([c] { c->OnButtonClick(); });
  Object* panel = UiBuilder::Panel(back, "Panel", {1100, 640})->gameObject();
  MenuWidgets::Caption(panel, "Title", "Novo nível!", 64, {0, 230}, {1000, 100}, UiColors::Gold(), true);
  c->imgOldLevel = UiBuilder::Picture(panel, "imgOldLevel", {220, 220});
  c->imgOldLevel->gameObject()->rectTransform().anchoredPosition = {-260, 10};
  c->imgOldLevel->preserveAspect = true;
  c->imgNewLevel = UiBuilder::Picture(panel, "imgNewLevel", {280, 280});
  c->imgNewLevel->gameObject()->rectTransform().anchoredPosition = {260, 10};
  c->imgNewLevel->preserveAspect = true;
  // The arrow is a sign, not a word to look up for translation.
  MenuWidgets::Caption(panel, "Arrow", "→", 90, {0, 10}, {160, 120}, UiColors::Cream(), true)->translate = false;
  MenuWidgets::Caption(panel, "txtLevel", "Nível " + std::to_string(newLevel), 46, {0, -200}, {800, 70},
                       UiColors::Cream(), true);
  c->level = newLevel;
  c->imgOldLevel->sprite = ArtLibrary::Shared().Badge(oldLevel);
  c->imgNewLevel->sprite = ArtLibrary::Shared().Badge(newLevel);
  SoundController::Play(GameSounds::pointWin);
  return c;
}

void PanelNewLevel::OnButtonClick() {
  SoundController::Play(GameSounds::clickNormal);
  // The component sits on the backdrop, so this takes the panel and badges with it.
  Object::Destroy(gameObject());
}

}  // namespace truco
