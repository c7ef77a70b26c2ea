#pragma once
// Photos of the human-looking bots of online tables. A photo's own name is
// the nickname of the bot that uses it. Found in the loaded screen.

#include <optional>
#include <vector>

#include "platform/engine/core/Singleton.h"
#include "platform/engine/ui/Sprite.h"

namespace truco {

class ImagesHumanBot : public engine::Singleton<ImagesHumanBot> {
 public:
  // The men's photos followed by the women's, put together on first use and
  // kept from then on.
  const std::vector<engine::SpritePtr>& GetHumanBots();

  std::vector<engine::SpritePtr> humanBotPicsMan;
  std::vector<engine::SpritePtr> humanBotPicsWomen;

 private:
  std::optional<std::vector<engine::SpritePtr>> humanBots_;
};

}  // namespace truco
