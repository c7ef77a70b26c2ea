/*
 * Joins the two photo lists once; photos added after the first call do not appear.
 */
#include "game/economy/ImagesHumanBot.h"

namespace truco {

const std::vector<engine::SpritePtr>& ImagesHumanBot::GetHumanBots() {
  if (!humanBots_) {
    humanBots_.emplace(humanBotPicsMan);
    humanBots_->insert(humanBots_->end(), humanBotPicsWomen.begin(), humanBotPicsWomen.end());
  }
  return *humanBots_;
}

}  // namespace truco
