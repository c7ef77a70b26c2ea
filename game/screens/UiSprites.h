#pragma once
// The dialogs' and menus' own pictures, drawn once with the cairo toolkit and
// kept for the whole run (sprites are plain data, shared by every screen).
// Panels and buttons are 9-slice sprites, so one picture serves every size;
// buttons are drawn light so an Image tint gives them their colour.

#include <string>

#include "platform/engine/ui/Sprite.h"

namespace truco {

class UiSprites {
 public:
  // Dark panel with a gold rim (dialogs, the setup panel).
  static engine::SpritePtr Panel();
  // Light raised button face, meant to be tinted.
  static engine::SpritePtr Button();
  // Rounded card for option choices and slots, meant to be tinted.
  static engine::SpritePtr Chip();
  // Filled white disc.
  static engine::SpritePtr Circle();
  // Open ring with a bright head: the busy spinner.
  static engine::SpritePtr Spinner();
  // A tick, for check boxes.
  static engine::SpritePtr CheckMark();
  // Box of a check box.
  static engine::SpritePtr CheckBox();
  // Menu backdrop: green felt with a soft light in the middle.
  static engine::SpritePtr MenuBackground();

 private:
  static engine::SpritePtr Cached(const std::string& key, engine::SpritePtr (*make)());
};

}  // namespace truco
