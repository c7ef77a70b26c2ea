#include "game/screens/QMTools.h"

#include "game/audio/SoundController.h"
#include "game/screens/LoadSpinManager.h"
#include "game/screens/MessageManager.h"
#include "game/screens/QMLoadingScene.h"
#include "game/screens/StoreRecoveryPrompt.h"
#include "game/screens/YesNoMenu.h"
#include "game/state/Prefs.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/store/KeyValueStore.h"

namespace truco {

void QMTools::Make() { engine::Object::Create(kTemplate)->AddComponent<QMTools>(); }

QMTools* QMTools::Instance() {
  if (!engine::Engine::HasCurrent() || engine::Engine::Current().tearingDown()) return nullptr;
  if (QMTools* existing = instance()) return existing;
  Make();
  return instance();
}

void QMTools::AwakeSingleton() {
  gameObject()->SetName(kTemplate);
  if (Prefs::IsDebugBuild() && resetStoreOnDebugMode) {
    auto& store = engine::KeyValueStore::Default();
    store.Save();
    store.DeleteAll();
    store.Save();
  }
  // The application's sound and shared overlays live as long as it does.
  if (!SoundController::instance()) engine::Object::Create("SoundController")->AddComponent<SoundController>();
  MessageManager::Instance();
  YesNoMenu::Instance();
  LoadSpinManager::Instance();
  // A store found damaged at this start is said in words, with its last good copy offered.
  StoreRecoveryPrompt::ShowIfDamaged(engine::KeyValueStore::Default());
}

void QMTools::OnDestroy() {
  if (IsDuplicate()) return;
  engine::SingletonPersistance<QMTools>::OnDestroy();
  // The application is closing: what the player chose must be on disk.
  engine::KeyValueStore::Default().Save();
}

void QMTools::LoadScene(const std::string& newScene) {
  if (QMTools* tools = Instance()) tools->nextSceneName = newScene;
  engine::Engine::Current().scenes().LoadScene(QMLoadingScene::kSceneName);
}

}  // namespace truco
