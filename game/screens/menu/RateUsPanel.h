#pragma once
// The rate-us panel of the match screen: offered once, when the player leaves
// from the end panel after the second finished match of the installation
// (or on every exit in its test mode). Yes launches the review through
// ReviewAppManager and keeps the panel; no and close hide it, and the next
// exit leaves the match. Main thread only.

#include "platform/engine/core/Component.h"

namespace engine {
class Object;
}

namespace truco {

class RateUsPanel : public engine::Component {
 public:
  static constexpr const char* kLayer = "RateUsPanel";
  static constexpr int kSortingOrder = 330;
  static constexpr int kOfferedAfterMatches = 2;

  // Shown on this match screen already.
  bool showed = false;
  // Offers the panel on every exit.
  bool test = false;

  // The panel, hidden, on a layer of its own over the match screen.
  static RateUsPanel* Build();

  // Asked by the end panel's exit: shows the panel and returns true when it
  // is due, else false (the player leaves).
  bool OfferOnLeaving();
  void Show();
  bool IsShown() const;

  void OnClickYes();
  void OnClickNo();
  void OnClickClose();
};

}  // namespace truco
