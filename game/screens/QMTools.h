#pragma once
// The one persistent application object. It keeps itself across screen
// loads, sets the frame rate, makes the shared sound and dialogs, saves the
// local store when the application closes, and moves between screens
// through the loading screen (LoadScene). A second QMTools that arrives with
// a later screen destroys itself.

#include <string>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"

namespace truco {

class QMTools : public engine::Component {
 public:
  static constexpr const char* kTemplate = "QMTools";
  static constexpr int kTargetFrameRate = 60;

  // While set, Instance gives nothing: the application is closing, and
  // nothing torn down after QMTools may make a new one. Registering the
  // screens of a new run clears it.
  inline static bool applicationIsQuitting = false;
  // Read by the window loop.
  inline static int targetFrameRate = 0;
  // Development builds only: wipe the local store at start.
  bool resetStoreOnDebugMode = false;

  // The registered object; else one found in the loaded screens; else one
  // made from the template "QMTools".
  static QMTools* Instance();
  // Shows the loading screen, which then loads `newScene` in the background.
  static void LoadScene(const std::string& newScene);
  // The template: an object named "QMTools" carrying this component.
  static void RegisterTemplate();

  bool IsDuplicate() const { return duplicate_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  inline static engine::Ref<QMTools> instance_;
  bool duplicate_ = false;
};

}  // namespace truco
