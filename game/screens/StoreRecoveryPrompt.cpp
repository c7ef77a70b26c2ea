/*
 * Decides what the player sees when the store has a quarantined path: a plain notice if no backup
 * is offered, otherwise a question whose answers lead to Restore or Decline.
 */
#include "game/screens/StoreRecoveryPrompt.h"

#include "game/screens/MessageManager.h"
#include "game/screens/YesNoMenu.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/store/KeyValueStore.h"

namespace truco {

bool StoreRecoveryPrompt::ShowIfDamaged(engine::KeyValueStore& store) {
  if (store.quarantinedPath().empty()) return false;
  if (!store.backupOffered()) {
    MessageManager::Show(
        "Os dados salvos neste computador estavam danificados e foram guardados à parte; o jogo começa do zero.");
    return true;
  }
  // The answers run after this function has returned, so they hold a pointer and the store must
  // outlive the question.
  engine::KeyValueStore* target = &store;
  // The final true hides the close button, which makes the back key answer "no" and so decline.
  YesNoMenu::Show("Dados danificados",
                  "Os dados salvos neste computador estavam danificados e foram guardados à parte. Recuperar a "
                  "última cópia boa?",
                  [target] { Restore(*target); }, [target] { Decline(*target); }, [target] { Decline(*target); }, true);
  return true;
}

void StoreRecoveryPrompt::Restore(engine::KeyValueStore& store) {
  // A failed restore stops here, before the reload below.
  if (!store.RestoreBackup()) {
    MessageManager::Show("Não foi possível recuperar a cópia.");
    return;
  }
  engine::Debug::Log("store: the last good copy was restored");
  engine::Engine::Current().scenes().LoadScene(0);
}

void StoreRecoveryPrompt::Decline(engine::KeyValueStore& store) {
  store.DeclineBackup();
  engine::Debug::Log("store: the player kept the fresh store");
}

}  // namespace truco
