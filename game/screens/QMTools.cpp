#include "game/screens/QMTools.h"

#include "game/audio/SoundController.h"
#include "game/screens/LoadSpinManager.h"
#include "game/screens/MessageManager.h"
#include "game/screens/PanelBoxNotification.h"
#include "game/screens/QMLoadingScene.h"
#include "game/screens/StoreRecoveryPrompt.h"
#include "game/screens/YesNoMenu.h"
#include "game/state/Prefs.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Templates.h"
#include "platform/engine/store/KeyValueStore.h"

namespace truco {

void QMTools::RegisterTemplate() {
  if (engine::Templates::Has(kTemplate)) return;
  engine::Templates::Register(kTemplate, [](engine::Object* parent) {
    engine::Object* o = engine::Object::Create(kTemplate, parent);
    o->AddComponent<QMTools>();
    return o;
  });
}

QMTools* QMTools::Instance() {
  if (applicationIsQuitting) return nullptr;
  if (instance_) return instance_.get();
  if (QMTools* found = engine::FindObjectOfType<QMTools>()) return found;
  RegisterTemplate();
  engine::Object* o = engine::Templates::Instantiate(kTemplate, nullptr);
  return o ? o->GetComponent<QMTools>() : nullptr;
}

void QMTools::Awake() {
  if (QMTools* other = instance_.get(); other && other != this) {
    duplicate_ = true;
    gameObject()->SetActive(false);
    engine::Object::Destroy(gameObject());
    return;
  }
  instance_ = engine::Ref<QMTools>(this);
  gameObject()->SetName(kTemplate);
  if (Prefs::IsDebugBuild() && resetStoreOnDebugMode) {
    auto& store = engine::KeyValueStore::Default();
    store.Save();
    store.DeleteAll();
    store.Save();
  }
  gameObject()->DontDestroyOnLoad();
  targetFrameRate = kTargetFrameRate;
  // The application's sound and shared overlays live as long as it does.
  if (!SoundController::instance()) engine::Object::Create("SoundController")->AddComponent<SoundController>();
  MessageManager::Instance();
  YesNoMenu::Instance();
  LoadSpinManager::Instance();
  PanelBoxNotification::RegisterTemplate();
  // A store found damaged at this start is said in words, with its last good copy offered.
  StoreRecoveryPrompt::ShowIfDamaged(engine::KeyValueStore::Default());
}

void QMTools::OnDestroy() {
  if (instance_.get() != this) return;
  instance_ = nullptr;
  applicationIsQuitting = true;
  // The application is closing: what the player chose must be on disk.
  engine::KeyValueStore::Default().Save();
}

void QMTools::LoadScene(const std::string& newScene) {
  QMLoadingScene::nextSceneName = newScene;
  engine::Engine::Current().scenes().LoadScene(QMLoadingScene::kSceneName);
}

}  // namespace truco
