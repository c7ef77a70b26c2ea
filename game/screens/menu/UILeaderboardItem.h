#pragma once
// One line of the weekly board: place (the first three show a medal instead
// of a number), picture, name ("Competidor {0}" when the player has none)
// and score. The picture is the player's chosen avatar or photo; every look-up
// and download has a limit, and the row keeps the default picture when
// neither comes.

#include <string>

#include "platform/engine/core/Component.h"
#include "platform/engine/ui/Sprite.h"

namespace engine {
class Image;
class Object;
class Text;
}  // namespace engine

namespace truco {

class UILeaderboardItem : public engine::Component {
 public:
  static constexpr const char* CONTESTANT = "Competidor {0}";

  std::string myNickname;
  engine::Image* picImg = nullptr;
  engine::Image* medal = nullptr;
  engine::Text* txtName = nullptr;
  engine::Text* txtScore = nullptr;
  engine::Text* txtRank = nullptr;
  // The picture of rows without one.
  static inline engine::SpritePtr defaultAvatar;

  static UILeaderboardItem* Create(engine::Object* parent, const std::string& name);
  static std::string ContestantName(int rank);

  void UpdateUI(int rank, const std::string& nickname, int scoreValue, const std::string& backendId,
                const std::string& url);
  void RetrieveAndSetPlayerAvatar(const std::string& backendId, const std::string& avatarUrl, bool forceFetch = false);
  void ShowPicture(const engine::SpritePtr& sprite);

 private:
  void Download(const std::string& url);
  // Answers for an earlier fill of the row are dropped.
  int fill_ = 0;
};

}  // namespace truco
