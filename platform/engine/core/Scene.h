#pragma once
// A loaded screen: the root objects its builder made. The engine also keeps
// one scene for objects that survive loads.

#include <string>
#include <vector>

namespace engine {

class Object;

class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  const std::vector<Object*>& roots() const { return roots_; }

 private:
  friend class Object;
  friend class SceneManager;
  friend class Engine;

  void AddRoot(Object* o, int index = -1);
  void RemoveRoot(Object* o);

  std::string name_;
  int buildIndex_;
  std::vector<Object*> roots_;
};

}  // namespace engine
