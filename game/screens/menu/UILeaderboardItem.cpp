/*
 * Builds a leaderboard row once and refills it with a player's data as often as needed. Create
 * lays out the widgets; UpdateUI writes the texts and the medal at once and then starts the avatar
 * look-up, whose answer arrives in a callback and ends in ShowPicture, directly or by way of
 * Download. UpdateUI raises fill_, and the callbacks carry the number they started with, so an
 * answer meant for an earlier player can't paint over the current one. They also hold the row
 * through a Ref and test it, since the row may be gone when the answer comes.
 */
#include "game/screens/menu/UILeaderboardItem.h"

#include "game/backend/BackendPrefs.h"
#include "game/backend/ImageDownloader.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/UiSprites.h"
#include "game/screens/menu/OfflineGameController.h"
#include "game/util/FormatterUtils.h"
#include "game/util/Logg.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/Text.h"

namespace truco {

using engine::Color;
using engine::Object;

namespace {

constexpr const char* kTag = "UILeaderboardItem";

// Any rank other than 1 or 2 gets the third medal's colour, 7 as well as 3, so the caller has to
// test for the podium first, as UpdateUI does.
Color MedalColor(int rank) {
  switch (rank) {
    case 1: return Color::Rgb8(236, 196, 96);
    case 2: return Color::Rgb8(200, 206, 214);
    default: return Color::Rgb8(205, 127, 50);
  }
}

}  // namespace

// Swaps the three characters of {0} for the rank, so 12 gives "Competidor 12". CONTESTANT must
// keep that mark: without it find returns npos and replace throws.
std::string UILeaderboardItem::ContestantName(int rank) {
  std::string s = CONTESTANT;
  return s.replace(s.find("{0}"), 3, std::to_string(rank));
}

UILeaderboardItem* UILeaderboardItem::Create(Object* parent, const std::string& name) {
  Object* row = Object::Create(name, parent);
  UiBuilder::Place(row, {0.5f, 0.5f}, {}, {1300, 78});
  auto* back = row->AddComponent<engine::Image>();
  back->sprite = UiSprites::Chip();
  back->type = engine::ImageType::Sliced;
  back->color = Color::Rgb8(14, 26, 36, 220);
  auto* layout = row->AddComponent<engine::LayoutElement>();
  // Matches the size given to Place above, and the fixed offsets of the children below are laid
  // out for this width. Change the two together.
  layout->preferredWidth = 1300;
  layout->preferredHeight = 78;
  auto* item = row->AddComponent<UILeaderboardItem>();
  engine::Image* medal = UiBuilder::Picture(row, "Medal", {58, 58});
  medal->sprite = UiSprites::Circle();
  // The medal and the rank text share this spot. UpdateUI either shows the medal and empties the
  // text or does the reverse, so they don't overlap.
  medal->gameObject()->rectTransform().anchoredPosition = {-590, 0};
  medal->gameObject()->SetActive(false);
  item->medal = medal;
  item->txtRank = UiBuilder::Label(row, "txtRank", "", 34, {110, 60}, UiColors::Cream(), true);
  item->txtRank->gameObject()->rectTransform().anchoredPosition = {-590, 0};
  item->picImg = UiBuilder::Picture(row, "picImg", {64, 64});
  item->picImg->gameObject()->rectTransform().anchoredPosition = {-490, 0};
  item->txtName = UiBuilder::Label(row, "txtName", "", 34, {640, 60}, UiColors::Cream());
  item->txtName->alignment = engine::TextAnchor::MiddleLeft;
  // A long nickname stays on one line and ends in an ellipsis inside its box instead of growing
  // towards the score.
  item->txtName->wrap = false;
  item->txtName->ellipsis = true;
  item->txtName->gameObject()->rectTransform().anchoredPosition = {-120, 0};
  item->txtScore = UiBuilder::Label(row, "txtScore", "", 34, {300, 60}, UiColors::Gold(), true);
  item->txtScore->alignment = engine::TextAnchor::MiddleRight;
  item->txtScore->gameObject()->rectTransform().anchoredPosition = {460, 0};
  return item;
}

void UILeaderboardItem::UpdateUI(int rank, const std::string& nickname, int scoreValue, const std::string& backendId,
                                 const std::string& url) {
  // Raised before any new look-up starts, so those still running for the previous player fail
  // their check even when this player has no id and starts none.
  ++fill_;
  myNickname = nickname;
  gameObject()->SetActive(true);
  const bool podium = rank >= 1 && rank <= 3;
  if (txtRank) {
    // The first three are marked by their medal, not by a number.
    txtRank->text = podium ? "" : std::to_string(rank);
  }
  if (medal) {
    medal->gameObject()->SetActive(podium);
    if (podium) medal->color = MedalColor(rank);
  }
  if (txtName) {
    // A player's name is a name in every language; the placeholder is not.
    txtName->translate = nickname.empty();
    txtName->text = nickname.empty() ? ContestantName(rank) : nickname;
  }
  if (txtScore) txtScore->text = FormatterUtils::ToStringNumber(scoreValue) + " Pontos";
  if (!backendId.empty()) RetrieveAndSetPlayerAvatar(backendId, url);
}

// The last step of each avatar path. With the aspect not preserved, a picture of any proportions
// fills the square frame.
void UILeaderboardItem::ShowPicture(const engine::SpritePtr& sprite) {
  if (!picImg) return;
  picImg->sprite = sprite;
  picImg->preserveAspect = false;
}

// The caller has just compared its fill number with fill_, so the one taken here is the same. A
// null photo, or one that comes after another fill, leaves the picture as it is.
void UILeaderboardItem::Download(const std::string& url) {
  engine::Ref<UILeaderboardItem> self(this);
  const int fill = fill_;
  ImageDownloader::GetPic(url, [self, fill](engine::SpritePtr photo) {
    if (self && self->fill_ == fill && photo) self->ShowPicture(photo);
  }, {});
}

// Asks for the index of the player's chosen avatar first. An index such as 42 shows that portrait,
// -1 turns to the photo at url, and an empty url gives defaultAvatar.
void UILeaderboardItem::RetrieveAndSetPlayerAvatar(const std::string& backendId, const std::string& url, bool) {
  engine::Ref<UILeaderboardItem> self(this);
  const int fill = fill_;
  BackendPrefs::RetrieveCustomAvatarRemote(
      backendId,
      [self, fill, url](int customAvatar) {
        if (!self || self->fill_ != fill) return;
        if (customAvatar == -1) {
          Logg::LogInfo(kTag, "RetrieveAndSetPlayerAvatar url=" + url);
          if (!url.empty()) self->Download(url);
          else self->ShowPicture(defaultAvatar);
          return;
        }
        Logg::LogInfo(kTag, "RetrieveAndSetPlayerAvatar customAvatar=" + std::to_string(customAvatar));
        // An index beyond the portraits keeps the previous picture.
        if (customAvatar >= 0 && customAvatar < 130) self->ShowPicture(OfflineGameController::PartnerPortrait(customAvatar));
      },
      [self, fill, url] {
        // This callback brings no index, so the row takes the same road as for -1: the photo if
        // there is a url, else the default picture.
        if (!self || self->fill_ != fill) return;
        Logg::LogInfo(kTag, "RetrieveAndSetPlayerAvatar url=" + url);
        if (url.empty()) self->ShowPicture(defaultAvatar);
        else self->Download(url);
      });
}

}  // namespace truco
