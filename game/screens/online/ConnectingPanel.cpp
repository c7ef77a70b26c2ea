/*
 * Covers the screen with a turning ring, a text and a cancel button while an online step runs.
 * Build makes the panel once and hidden; Show sets the text and the cancel action and may be
 * called again for the next step, replacing both.
 */
#include "game/screens/online/ConnectingPanel.h"

#include <cmath>

#include "game/audio/SoundController.h"
#include "game/screens/UiBuilder.h"
#include "game/screens/UiSprites.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Time.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace truco {

ConnectingPanel* ConnectingPanel::Build(engine::Object* parent) {
  engine::Object* back = UiBuilder::Backdrop(parent, "Connecting");
  auto* panel = back->AddComponent<ConnectingPanel>();
  engine::Object* box = UiBuilder::Panel(back, "Box", {900, 420})->gameObject();
  engine::Image* ring = UiBuilder::Picture(box, "Spinner", {110, 110});
  ring->sprite = UiSprites::Spinner();
  ring->gameObject()->rectTransform().anchoredPosition = {0, 100};
  panel->connectingText = UiBuilder::Label(box, "Text", "Conectando...", 44, {820, 80}, UiColors::Cream(), true);
  panel->connectingText->gameObject()->rectTransform().anchoredPosition = {0, -10};
  engine::Button* cancel = UiBuilder::MakeButton(box, "Cancel", "Cancelar", UiColors::Red(), {320, 96},
                                                 [panel] { panel->OnButtonCancelConnecting(); });
  cancel->gameObject()->rectTransform().anchoredPosition = {0, -130};
  back->SetActive(false);
  return panel;
}

void ConnectingPanel::Show(const std::string& text, std::function<void()> onCancel) {
  if (connectingText) connectingText->text = text.empty() ? "Conectando..." : text;
  onCancel_ = std::move(onCancel);
  gameObject()->SetActive(true);
}

// Leaves onCancel_ in place; the next Show overwrites it.
void ConnectingPanel::Hide() { gameObject()->SetActive(false); }

bool ConnectingPanel::IsShown() const { return gameObject()->activeSelf(); }

void ConnectingPanel::OnButtonCancelConnecting() {
  SoundController::Play(GameSounds::clickNormal);
  // Hidden before the callback runs, so a callback that shows the panel again isn't undone. Moving
  // the callback into a local lets such a Show store a new one without destroying the one still
  // running.
  Hide();
  // Whoever showed the panel knows what leaving this step means.
  if (auto cancel = std::move(onCancel_)) cancel();
}

// Turns 240 degrees a second, a full round in 1.5 seconds, and on unscaled time, so a changed time
// scale doesn't affect it. fmod keeps the angle from growing without end.
void ConnectingPanel::Update() {
  // The spinner turns so a slow answer reads as work, not as a hang.
  turned_ = std::fmod(turned_ - engine::Time::unscaledDeltaTime() * 240, 360.0);
  // Found by the names given in Build; renaming the box or the ring there stops the turning
  // without an error.
  if (engine::Object* ring = gameObject()->Find("Box/Spinner")) ring->rectTransform().localEulerAngles.z = float(turned_);
}

}  // namespace truco
