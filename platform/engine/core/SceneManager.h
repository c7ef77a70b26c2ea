#pragma once
// Screens are builder functions registered by name, in build-list order.
// LoadScene swaps screens at the end of the frame; LoadSceneAsync runs the
// screen's preparation steps one per frame while the old screen keeps
// running, with a progress value, and swaps when allowed. A step may hand
// its work to other threads and be called again each frame until it is done,
// so a long one never holds a frame.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/core/Scene.h"

namespace engine {

class Object;

// Progress of a background load: up to 0.9 while preparing (the value stops
// there while activation is held back), 1 when the new screen is in place.
class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;

 private:
  friend class SceneManager;
  float progress_ = 0;
  bool done_ = false;
  int sceneIndex_ = -1;
  size_t stepsDone_ = 0;
};

// One piece of a screen's preparation. A function returning bool is called
// once a frame until it returns true (work it started elsewhere is not
// finished yet); any other is done once called.
class PreparationStep {
 public:
  template <class F>
  PreparationStep(F f) {  // NOLINT: made from plain lambdas
    if constexpr (std::is_same_v<std::invoke_result_t<F&>, bool>) {
      run_ = std::move(f);
    } else {
      run_ = [f = std::move(f)]() mutable {
        f();
        return true;
      };
    }
  }
  // True once the step is done.
  bool operator()() const { return run_(); }

 private:
  std::function<bool()> run_;
};

struct SceneDefinition {
  std::string name;
  std::function<void(Scene&)> build;
  // Work done before the swap, a step at a time, one per frame (generating art, say).
  std::vector<PreparationStep> preparation;
};

class SceneManager {
 public:
  SceneManager();
  ~SceneManager();

  // Appends to the build list; returns its place.
  int RegisterScene(SceneDefinition definition);
  int RegisterScene(std::string name, std::function<void(Scene&)> build);
  int BuildIndexOf(const std::string& name) const;
  int sceneCountInBuildSettings() const { return int(definitions_.size()); }
  const SceneDefinition* Definition(int buildIndex) const;

  // False (and a logged error) for an unknown screen.
  bool LoadScene(const std::string& name);
  bool LoadScene(int buildIndex);
  // Null (and a logged error) for an unknown screen.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

  Scene* GetActiveScene() const { return active_.get(); }
  Scene* persistentScene() const { return persistent_.get(); }
  // The scene that new root objects go to (the one being built during a swap).
  Scene* targetScene() const;
  std::vector<Object*> AllRoots() const;

  // Called by the engine at the end of each frame.
  void ProcessLoads();
  // A step still waiting for its threads is waited for within the frame: on
  // a virtual clock frames take no time, so a load takes the same frames on
  // every machine (the engine sets it from its clock; a window's real clock
  // lets the frames go on instead).
  bool waitForPreparation = true;
  // Tears everything down (engine shutdown).
  void UnloadAll();

 private:
  void Activate(int buildIndex);

  std::vector<SceneDefinition> definitions_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  Scene* building_ = nullptr;
  int pendingLoad_ = -1;
  std::vector<std::shared_ptr<AsyncOperation>> asyncOps_;
};

}  // namespace engine
