/*
 * Keeps the build list and turns load requests into scene swaps at one point of the frame.
 * LoadScene records an index and LoadSceneAsync queues an operation; ProcessLoads serves the index
 * first, then moves each queued operation on by a step or activates it. Activate tears down the
 * old scene, puts the new one in place and runs its builder, while building_ tells targetScene
 * where new roots belong.
 */
#include "platform/engine/core/SceneManager.h"

#include <chrono>
#include <thread>

#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"

namespace engine {

// Neither scene is in the build list, hence the index -1. The empty active one gives the first
// Activate something to tear down.
SceneManager::SceneManager()
    : active_(std::make_unique<Scene>("", -1)), persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {}

SceneManager::~SceneManager() = default;

int SceneManager::RegisterScene(SceneDefinition definition) {
  definitions_.push_back(std::move(definition));
  return int(definitions_.size()) - 1;
}

int SceneManager::RegisterScene(std::string name, std::function<void(Scene&)> build) {
  return RegisterScene(SceneDefinition{std::move(name), std::move(build), {}});
}

// The first match wins, so a later scene registered under the same name can be reached only by its
// index.
int SceneManager::BuildIndexOf(const std::string& name) const {
  for (size_t i = 0; i < definitions_.size(); ++i)
    if (definitions_[i].name == name) return int(i);
  return -1;
}

const SceneDefinition* SceneManager::Definition(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= int(definitions_.size())) return nullptr;
  // Points into the vector, so it is valid only until the next scene is registered.
  return &definitions_[buildIndex];
}

bool SceneManager::LoadScene(const std::string& name) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    Debug::LogError("Scene '" + name + "' couldn't be loaded because it is not in the build list");
    return false;
  }
  return LoadScene(index);
}

bool SceneManager::LoadScene(int buildIndex) {
  if (!Definition(buildIndex)) {
    Debug::LogError("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
    return false;
  }
  // There is one slot: a second request before ProcessLoads replaces the first.
  pendingLoad_ = buildIndex;
  return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    Debug::LogError("Scene '" + name + "' couldn't be loaded because it is not in the build list");
    return nullptr;
  }
  return LoadSceneAsync(index);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  if (!Definition(buildIndex)) {
    Debug::LogError("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  op->sceneIndex_ = buildIndex;
  // The queue and the caller share the operation, so the caller can read progress and hold
  // activation back.
  asyncOps_.push_back(op);
  return op;
}

Scene* SceneManager::targetScene() const { return building_ ? building_ : active_.get(); }

std::vector<Object*> SceneManager::AllRoots() const {
  std::vector<Object*> roots = active_->roots();
  if (building_) roots.insert(roots.end(), building_->roots().begin(), building_->roots().end());
  roots.insert(roots.end(), persistent_->roots().begin(), persistent_->roots().end());
  return roots;
}

void SceneManager::Activate(int buildIndex) {
  const SceneDefinition& def = definitions_[buildIndex];
  auto next = std::make_unique<Scene>(def.name, buildIndex);
  building_ = next.get();
  // Whatever the old screen makes while it is torn down lands in the new one.
  auto old = std::move(active_);
  // A copy, because destroying a root takes it out of the scene's own list during the loop.
  std::vector<Object*> roots = old->roots();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) Object::DestroyImmediate(*it);
  // Roots that moved to the old scene during teardown go too.
  while (!old->roots().empty()) Object::DestroyImmediate(old->roots().back());
  active_ = std::move(next);
  Engine& engine = Engine::Current();
  // Stamped before the builder runs, so the new objects already see the new load time.
  engine.time().levelLoadTime = engine.time().time;
  Debug::Write(LogSeverity::Verbose, "LoadScene " + def.name);
  if (def.build) def.build(*active_);
  building_ = nullptr;
}

void SceneManager::ProcessLoads() {
  if (pendingLoad_ >= 0) {
    int index = pendingLoad_;
    // Cleared first, so that a LoadScene called during the swap is kept for the next frame instead
    // of being wiped.
    pendingLoad_ = -1;
    Activate(index);
  }
  // One preparation step per frame, so the loading screen keeps drawing; a
  // step still waiting for its threads is asked again on the next frame.
  auto ops = asyncOps_;
  // Walks the copy, since activation erases from asyncOps_ and a builder may add to it.
  for (auto& op : ops) {
    const SceneDefinition& def = definitions_[op->sceneIndex_];
    if (op->stepsDone_ < def.preparation.size()) {
      const PreparationStep& step = def.preparation[op->stepsDone_];
      bool done = step();
      while (!done && waitForPreparation) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        done = step();
      }
      if (done) ++op->stepsDone_;
      // Two of four steps done give 0.45. After the last step activation still waits for the next
      // call.
      op->progress_ = 0.9f * float(op->stepsDone_) / float(def.preparation.size());
      continue;
    }
    op->progress_ = 0.9f;
    // The operation stays queued and is asked again on the next call.
    if (!op->allowSceneActivation) continue;
    // op refers to the local copy, which keeps the operation alive once it has left the queue.
    std::erase(asyncOps_, op);
    Activate(op->sceneIndex_);
    // Set only after the builder has returned, so a finished operation means a built scene.
    op->progress_ = 1;
    op->done_ = true;
  }
}

void SceneManager::UnloadAll() {
  asyncOps_.clear();
  pendingLoad_ = -1;
  // The list is read afresh each time, so roots added to this scene during its teardown are
  // destroyed too.
  for (Scene* scene : {active_.get(), persistent_.get()})
    while (!scene->roots().empty()) Object::DestroyImmediate(scene->roots().back());
}

}  // namespace engine
