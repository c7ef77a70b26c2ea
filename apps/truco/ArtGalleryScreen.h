#pragma once
// "ArtGallery": every picture the program draws, on one screen, so the art
// can be reviewed in a single screenshot: the card faces and back, the
// partner portraits with their rarity frames, the frames, badges, signals
// and a sample table.

#include "platform/engine/core/SceneManager.h"

namespace truco {

class ArtGalleryScreen {
 public:
  static constexpr const char* kName = "ArtGallery";
  static engine::SceneDefinition Definition();
  static void Build(engine::Scene& scene);
};

}  // namespace truco
