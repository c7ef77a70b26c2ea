#pragma once
// The one persistent application object. It keeps itself across screen
// loads, makes the shared sound and dialogs, saves the local store when the
// application closes, and moves between screens through the loading screen
// (LoadScene), keeping what the loading screen needs from one screen to the
// next. A second QMTools that arrives with a later screen destroys itself.

#include <string>

#include "platform/engine/core/Singleton.h"

namespace truco {

// The quality values a device gets; the desktop keeps anti-aliasing.
struct GraphicsQuality {
  int level = 3;
  int antiAliasing = 2;
  bool mobileDevice = false;
  int checks = 0;  // times the first-start check ran
};

class QMTools : public engine::SingletonPersistance<QMTools> {
 public:
  static constexpr const char* kTemplate = "QMTools";
  static constexpr int kTargetFrameRate = 60;

  // Development builds only: wipe the local store at start.
  bool resetStoreOnDebugMode = false;
  // The screen the loading screen opens next; empty: the first screen.
  std::string nextSceneName;
  GraphicsQuality quality;

  // The registered object; else one found in the loaded screens; else a new
  // object "QMTools". Nothing while the engine closes: nothing torn down
  // after QMTools may make a new one.
  static QMTools* Instance();
  // Shows the loading screen, which then loads `newScene` in the background.
  static void LoadScene(const std::string& newScene);
  // A new object "QMTools" carrying this component (a copy, when one is
  // registered, goes away at once).
  static void Make();

  bool IsDuplicate() const { return engine::SingletonPersistance<QMTools>::IsDuplicate(); }

  void OnDestroy() override;

 protected:
  void AwakeSingleton() override;
};

}  // namespace truco
