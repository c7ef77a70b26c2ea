/*
 * Spreads three chips over a given width and reports a press by its index. No choice is remembered
 * here: the caller gets the pictures back and tints them itself.
 */
#include "game/screens/online/OnlineWidgets.h"

#include "game/screens/UiBuilder.h"
#include "game/screens/UiSprites.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

std::array<engine::Image*, 3> OnlineWidgets::ChipRow(engine::Object* parent, const std::string& name,
                                                      const std::string& caption, engine::Vec2 at, float rowWidth,
                                                      engine::Vec2 chipSize, const std::array<std::string, 3>& labels,
                                                      const std::function<void(int)>& onChoose) {
  engine::Object* row = engine::Object::Create(name, parent);
  UiBuilder::Place(row, {0.5f, 0.5f}, at, {rowWidth, chipSize.y + 50});
  engine::Text* text = UiBuilder::Label(row, "Caption", caption, 30, {rowWidth, 40}, UiColors::Gold(), true);
  text->alignment = engine::TextAnchor::MiddleLeft;
  text->gameObject()->rectTransform().anchoredPosition = {0, chipSize.y / 2 + 8};
  std::array<engine::Image*, 3> chips{};
  // Shares what the three chips leave free between the two gaps, so the outer chips end at the
  // row's edges. A 470 row with 150 chips has gaps of 10 and centres at -160, 0 and 160. Three
  // chips must fit in rowWidth, or the gap turns negative and they overlap.
  const float gap = (rowWidth - 3 * chipSize.x) / 2;
  for (int i = 0; i < 3; ++i) {
    engine::Object* chip = engine::Object::Create("Option" + std::to_string(i + 1), row);
    const float x = -rowWidth / 2 + chipSize.x / 2 + float(i) * (chipSize.x + gap);
    UiBuilder::Place(chip, {0.5f, 0.5f}, {x, -18}, chipSize);
    auto* image = chip->AddComponent<engine::Image>();
    image->sprite = UiSprites::Chip();
    image->type = engine::ImageType::Sliced;
    auto* button = chip->AddComponent<engine::Button>();
    // The chip's tint says whether it is chosen; pressing only darkens it.
    button->targetGraphic = nullptr;
    // Captures the callback by value, since the reference passed in may be gone by the time a chip
    // is pressed.
    button->AddListener([onChoose, i] { onChoose(i); });
    UiBuilder::Label(chip, "Text", labels[size_t(i)], 28, {chipSize.x - 14, chipSize.y - 10}, engine::Color::White(),
                     true);
    chips[size_t(i)] = image;
  }
  return chips;
}

}  // namespace truco
