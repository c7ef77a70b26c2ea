#pragma once
// The busy spinner over every screen (it survives screen loads). Showing
// blocks touches and raises the opacity in steps; hiding lowers it and lets
// touches through again. A Show while a fade-out runs does nothing, since
// the spinner is still shown, so it ends hidden; a Hide while fading in
// waits for the fade-in to end.

#include "platform/engine/core/Singleton.h"
#include "platform/engine/core/Task.h"

namespace engine {
class Image;
class Object;
}  // namespace engine

namespace truco {

class FadeGroup;

class LoadSpinManager : public engine::SingletonPersistance<LoadSpinManager> {
 public:
  engine::Object* loader = nullptr;  // the spinner and its touch blocker
  FadeGroup* canvasGroup = nullptr;
  engine::Image* blocker = nullptr;  // catches touches while shown
  engine::Object* spinner = nullptr;  // the turning ring
  float fadingSpeed = 2;
  bool fadingIn = false;
  bool fadingOut = false;
  // Degrees per second of the ring.
  float turnSpeed = 300;

  static LoadSpinManager* Instance();
  static LoadSpinManager* Spawn();
  static void Show();
  static void Hide();
  static bool IsShown();

  void Update() override;
  void OnDisable() override;

 private:
  engine::Task FadeInTask();
  engine::Task FadeOutTask();
};

}  // namespace truco
