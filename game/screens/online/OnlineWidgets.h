#pragma once
// Pieces the online screens share, in the menu's look: a captioned row of
// three chips (filters and table settings) and the coin line.

#include <array>
#include <functional>
#include <string>

#include "platform/engine/core/Math.h"

namespace engine {
class Image;
class Object;
}  // namespace engine

namespace truco {

class OnlineWidgets {
 public:
  // Row object `name` at `at` with child "Caption" and chips "Option1..3"
  // of `chipSize`; a chip calls onChoose(0..2). Returns the chips' pictures.
  static std::array<engine::Image*, 3> ChipRow(engine::Object* parent, const std::string& name,
                                                const std::string& caption, engine::Vec2 at, float rowWidth,
                                                engine::Vec2 chipSize, const std::array<std::string, 3>& labels,
                                                const std::function<void(int)>& onChoose);
};

}  // namespace truco
