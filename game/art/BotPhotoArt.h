#pragma once
// "Photos" of the human-looking computer players of online tables: soft,
// shaded faces on a blurred background. Each photo carries the nickname the
// bot plays under.

#include <string>
#include <vector>

#include "platform/engine/draw/Painter.h"

namespace truco {

class BotPhotoArt {
 public:
  static constexpr int kSize = 256;

  static const std::vector<std::string>& MenNames();
  static const std::vector<std::string>& WomenNames();
  // index into the names of that gender.
  static void Draw(engine::Painter& p, int index, bool female);
};

}  // namespace truco
