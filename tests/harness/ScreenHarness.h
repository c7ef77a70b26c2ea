#pragma once
// Screens tested as a person uses them, headless: an engine on the virtual
// clock with its own store in a scratch directory, the screens registered,
// frames stepped by hand. Buttons and cards are pressed through the event
// system at the centre of their rect, so a panel lying over them takes the
// press exactly as it would take a finger. Screenshots are drawn by the
// software renderer and written as PNG.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/state/SystemLanguage.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/PointerEvent.h"

namespace engine {
class KeyValueStore;
class SdlRenderDevice;
class UiRenderer;
}  // namespace engine

namespace truco {

class GameScreens;
class ShownTextLog;

struct ScreenHarnessOptions {
  std::uint64_t seed = 1;
  double frameSeconds = 1.0 / 60;
  // The store's directory; empty makes a fresh one. Two harnesses given the
  // same directory one after the other see one device restarted.
  std::string storeDirectory;
  // Registers the screens; empty registers the game's (with the drawn
  // match screen when its views are built).
  std::function<void(engine::SceneManager&)> registerScreens;
  int screenshotWidth = 1920;
  int screenshotHeight = 1080;
  // The language the screens are drawn in, whatever the machine's locale;
  // none: the store's choice, else the device's.
  std::optional<SystemLanguage> language = SystemLanguage::Portuguese;
};

class ScreenHarness {
 public:
  explicit ScreenHarness(ScreenHarnessOptions options = {});
  ~ScreenHarness();
  ScreenHarness(const ScreenHarness&) = delete;
  ScreenHarness& operator=(const ScreenHarness&) = delete;

  engine::Engine& engine() { return *engine_; }
  engine::LogCapture& log() { return *log_; }
  // The game's screens when the harness registered them (else null).
  GameScreens* screens() { return screens_.get(); }
  const std::string& storeDirectory() const { return storeDirectory_; }

  // Ends the application as closing the window does (the engine is torn
  // down); after it only the store directory may be used.
  void CloseApplication();
  // The store's file.
  std::string storePath() const;

  // Loads a screen by name directly (no loading screen) and runs one frame.
  void Load(const std::string& screen);
  void Step(int frames = 1);
  void StepSeconds(double seconds);
  // Steps until `done` holds, at most `maxSeconds` of virtual time.
  bool StepUntil(const std::function<bool()>& done, double maxSeconds);
  std::string ActiveScreen() const;

  // By path from a root ("MenuCanvas/PanelOffline/StartGame"), shown or not.
  engine::Object* Find(const std::string& path) const;
  // The first object so named anywhere (depth first, roots in order).
  engine::Object* FindByName(const std::string& name, bool includeInactive = true) const;
  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    return engine::FindObjectOfType<T>(includeInactive);
  }

  // Presses the element (path, else name) through the pointer path; true
  // when the press landed on it or inside it.
  bool Press(const std::string& pathOrName);
  bool Press(engine::Object* target);
  // Cards are tapped like buttons.
  bool Tap(engine::Object* card) { return Press(card); }
  // A key as the keyboard sends it (Escape is the back key).
  void PressKey(engine::Key key);
  std::string TextOf(const std::string& pathOrName) const;
  bool IsShown(const std::string& pathOrName) const;

  // Names of the sound effects played so far (the silent output keeps them).
  std::vector<std::string> Sounds() const;
  void ClearSounds();

  // Draws the current frame and writes it as `fileName` in the screenshot
  // directory (TRUCO_SCREENSHOT_DIR, else the build's test-tmp/screenshots).
  // Returns the path written, or empty (with `error`).
  std::string Screenshot(const std::string& fileName, std::string* error = nullptr);
  static std::string ScreenshotDirectory();
  // A fresh scratch directory for a store that outlives one harness (the
  // caller removes it).
  static std::string NewStoreDirectory();

 private:
  engine::Object* Resolve(const std::string& pathOrName) const;

  ScreenHarnessOptions options_;
  std::string storeDirectory_;
  bool ownsStoreDirectory_ = false;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::LogCapture> log_;
  std::shared_ptr<GameScreens> screens_;
  std::unique_ptr<engine::SdlRenderDevice> device_;
  std::unique_ptr<engine::UiRenderer> renderer_;
  std::unique_ptr<ShownTextLog> shownTexts_;
};

}  // namespace truco
