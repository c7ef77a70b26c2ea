/*
 * Runs the game's screens around one engine whose frames advance only when a test steps them. The
 * constructor first replaces process-wide services (the default store, URL opener and audio), then
 * builds the engine and registers the screens; the destructor takes these down and puts neutral
 * services back. Since those services are global, two harnesses alive at once would overwrite each
 * other's. Tests then find objects by path or name, press them through the event system and read
 * back texts, sounds or a screenshot.
 */
#include "tests/harness/ScreenHarness.h"

#include "tests/harness/ShownTextLog.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "game/i18n/LocalizationManager.h"
#include "game/screens/GameScreens.h"
#ifdef TRUCO_HAVE_MATCH_VIEW
#include "game/screens/match/MatchView.h"
#endif
#include "game/screens/QMLoadingScene.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/audio/SilentAudioBackend.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/core/Templates.h"
#include "platform/engine/device/Device.h"
#include "platform/engine/render/Screenshot.h"
#include "platform/engine/render/SdlRenderDevice.h"
#include "platform/engine/render/UiRenderer.h"
#include "platform/engine/store/KeyValueStore.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Text.h"

namespace truco {

namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as unset.
std::string ScratchRoot() {
  const char* tmp = std::getenv("TRUCO_TEST_TMP");
  fs::path root = tmp && *tmp ? fs::path(tmp) : fs::temp_directory_path() / "truco-test";
  fs::create_directories(root);
  return root.string();
}

// The counter starts at zero in each process, so a reused process id can meet directories left by
// an earlier run; the loop steps past them and leaves their contents alone.
std::string FreshDirectory() {
  static std::atomic<int> counter{0};
  fs::path dir;
  do {
    dir = fs::path(ScratchRoot()) / ("screens-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  } while (fs::exists(dir));
  fs::create_directories(dir);
  return dir.string();
}

// The walk starts at `o` itself, so an object counts as inside itself; a null `o` gives false.
bool IsInside(engine::Object* o, engine::Object* target) {
  for (; o; o = o->parent())
    if (o == target) return true;
  return false;
}

}  // namespace

ScreenHarness::ScreenHarness(ScreenHarnessOptions options) : options_(std::move(options)) {
  storeDirectory_ = options_.storeDirectory;
  // Only a directory made here is deleted at the end. One passed in is kept, so that a later
  // harness can open the same store.
  if (storeDirectory_.empty()) {
    storeDirectory_ = FreshDirectory();
    ownsStoreDirectory_ = true;
  }
  fs::create_directories(storeDirectory_);
  // Set before the engine and the screens exist, so that what they read and write through the
  // default store stays in this directory.
  engine::KeyValueStore::SetDefault(std::make_unique<engine::KeyValueStore>(
      engine::KeyValueStore::Options{storePath(), {}}));
  // Opening a link only leaves an "OpenUrl" line in the log, so no browser starts during a test.
  engine::Device::SetUrlOpener([](const std::string& url) { engine::Debug::Log("OpenUrl " + url); });

  engine::Audio::SetCurrent(std::make_unique<engine::Audio>(std::make_unique<engine::SilentAudioBackend>()));

  engine::EngineOptions eo;
  eo.seed = options_.seed;
  engine_ = std::make_unique<engine::Engine>(std::move(eo));
  log_ = std::make_unique<engine::LogCapture>();
  shownTexts_ = std::make_unique<ShownTextLog>();
  // The hook holds a raw pointer to the log. This is sound because both CloseApplication and the
  // destructor reset the engine while shownTexts_ still exists; keep that order.
  engine_->AddFrameHook(engine::FramePhase::Draw, [log = shownTexts_.get()] { log->Look(); });
  LocalizationManager::SetRunLanguage(options_.language);
  if (options_.registerScreens) options_.registerScreens(engine_->scenes());
  else {
    MatchScreenLooks looks;
#ifdef TRUCO_HAVE_MATCH_VIEW
    looks = MatchView::Looks();
#endif
    screens_ = GameScreens::Register(engine_->scenes(), std::move(looks));
  }
}

// Also runs after CloseApplication: the resets then meet null pointers, and Save does not write
// the same texts twice.
ScreenHarness::~ScreenHarness() {
  if (shownTexts_) shownTexts_->Save();
  // The renderer was built on a reference to the device, so it must go before it.
  renderer_.reset();
  device_.reset();
  log_.reset();
  engine_.reset();
  screens_.reset();
  LocalizationManager::Uninstall();
  LocalizationManager::SetRunLanguage(std::nullopt);
  // Later code must not write into this directory.
  engine::KeyValueStore::SetDefault(std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::Options{}));
  engine::Device::SetUrlOpener(nullptr);
  engine::Audio::SetCurrent(nullptr);
  if (ownsStoreDirectory_) {
    std::error_code ec;
    fs::remove_all(storeDirectory_, ec);
  }
}

// Tears down in the destructor's order but leaves the store, audio and language settings as they
// are; the destructor restores those later.
void ScreenHarness::CloseApplication() {
  if (shownTexts_) shownTexts_->Save();
  renderer_.reset();
  device_.reset();
  log_.reset();
  engine_.reset();
  screens_.reset();
}

std::string ScreenHarness::storePath() const { return (fs::path(storeDirectory_) / "store.json").string(); }

void ScreenHarness::Load(const std::string& screen) {
  engine_->scenes().LoadScene(screen);
  Step();
}

void ScreenHarness::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine_->Step(options_.frameSeconds);
}

void ScreenHarness::StepSeconds(double seconds) { engine_->StepFor(seconds, options_.frameSeconds); }

// Turns seconds into a frame count. The cast cuts the fraction and the added one makes up for it:
// 0.51 seconds at 60 frames a second is 30.6, cut to 30, plus 1 gives 31. A limit of zero still
// allows one frame.
bool ScreenHarness::StepUntil(const std::function<bool()>& done, double maxSeconds) {
  return engine_->StepUntil(done, long(maxSeconds / options_.frameSeconds) + 1, options_.frameSeconds);
}

std::string ScreenHarness::ActiveScreen() const {
  engine::Scene* s = engine_->scenes().GetActiveScene();
  return s ? s->name() : std::string();
}

engine::Object* ScreenHarness::Find(const std::string& path) const {
  return engine::FindByPath(path);
}

engine::Object* ScreenHarness::FindByName(const std::string& name, bool includeInactive) const {
  engine::Object* found = nullptr;
  for (engine::Object* root : engine::AllRootObjects()) {
    root->Visit([&](const engine::Object& o) {
      // Once something is found the callback does nothing more, so the first match stands even if
      // the walk goes on to other branches.
      if (found) return false;
      // Objects below an inactive one are not active in the hierarchy either, so the branch can be
      // left out whole.
      if (!includeInactive && !o.activeInHierarchy()) return false;
      if (o.name() == name && !o.IsDestroyed()) found = const_cast<engine::Object*>(&o);
      return !found;
    });
    if (found) break;
  }
  return found;
}

// Text with a slash is taken only as a path, with no second try by name. Without one, a root of
// that name wins over a deeper object, and the name search includes inactive objects.
engine::Object* ScreenHarness::Resolve(const std::string& pathOrName) const {
  if (pathOrName.find('/') != std::string::npos) return Find(pathOrName);
  if (engine::Object* root = Find(pathOrName)) return root;
  return FindByName(pathOrName);
}

bool ScreenHarness::Press(const std::string& pathOrName) { return Press(Resolve(pathOrName)); }

// The object that took the click may be a child of the target or one of its parents, as when a
// label is pressed and the button around it responds. False does not mean that nothing happened:
// an object lying over the target may have taken the click.
bool ScreenHarness::Press(engine::Object* target) {
  if (!target || !target->activeInHierarchy()) return false;
  engine::Object* took = engine::EventSystem::instance()->ClickObject(target);
  return took && (IsInside(took, target) || IsInside(target, took));
}

void ScreenHarness::PressKey(engine::Key key) { engine::EventSystem::instance()->PressKey(key); }

// The object's own text comes first, then one among its children, inactive ones included. A
// missing object and an empty text both give an empty string; IsShown can tell whether the object
// is there and active.
std::string ScreenHarness::TextOf(const std::string& pathOrName) const {
  engine::Object* o = Resolve(pathOrName);
  if (!o) return {};
  auto* text = o->GetComponent<engine::Text>();
  if (!text) text = o->GetComponentInChildren<engine::Text>(true);
  return text ? text->text : std::string();
}

bool ScreenHarness::IsShown(const std::string& pathOrName) const {
  engine::Object* o = Resolve(pathOrName);
  return o && o->activeInHierarchy();
}

// If a test has installed another audio backend, the cast gives null and the list is empty.
std::vector<std::string> ScreenHarness::Sounds() const {
  auto* silent = dynamic_cast<engine::SilentAudioBackend*>(&engine::Audio::Current().backend());
  return silent ? silent->effects() : std::vector<std::string>{};
}

void ScreenHarness::ClearSounds() {
  if (auto* silent = dynamic_cast<engine::SilentAudioBackend*>(&engine::Audio::Current().backend()))
    silent->ClearEffects();
}

std::string ScreenHarness::NewStoreDirectory() { return FreshDirectory(); }

std::string ScreenHarness::ScreenshotDirectory() {
  if (const char* dir = std::getenv("TRUCO_SCREENSHOT_DIR"); dir && *dir) return dir;
  return (fs::path(ScratchRoot()) / "screenshots").string();
}

std::string ScreenHarness::Screenshot(const std::string& fileName, std::string* error) {
  // The device and renderer are made on the first call and reused, so tests that take no pictures
  // do not pay for them.
  if (!device_) {
    device_ = engine::SdlRenderDevice::CreateOffscreen(options_.screenshotWidth, options_.screenshotHeight, error);
    if (!device_) return {};
    renderer_ = std::make_unique<engine::UiRenderer>(*device_);
  }
  renderer_->Invalidate();
  renderer_->Render();
  fs::create_directories(ScreenshotDirectory());
  const std::string path = (fs::path(ScreenshotDirectory()) / fileName).string();
  if (!engine::Screenshot::Capture(*device_, path, error)) return {};
  return path;
}

}  // namespace truco
