#pragma once
// The tree of one decision, as an arena of nodes. A node is reached by the
// actions the searching seat has seen, each as the key it observed (another
// seat's covered card is one key, whatever the card), so every sampled world
// that agrees with what the seat saw walks the same nodes. Statistics hold
// the reward of the seat that chose the edge into the node.

#include <cstdint>
#include <vector>

namespace truco {

struct SearchNode {
  std::uint64_t key = 0;  // the observed action that leads here
  int parent = -1;
  int firstChild = -1;
  int nextSibling = -1;
  int actor = -1;  // seat that took the action; -1 at the root
  std::uint32_t visits = 0;
  // Times this edge could have been chosen (it was legal in the sampled
  // world); UCB explores against it, not against the parent's visits.
  std::uint32_t available = 0;
  double rewardSum = 0;

  double Mean() const { return visits == 0 ? 0 : rewardSum / visits; }
};

class SearchTree {
 public:
  static constexpr int kRoot = 0;

  // One root, capacity kept from earlier searches.
  void Reset(int maxNodes);

  // The child of `parent` reached by `key`, or -1.
  int FindChild(int parent, std::uint64_t key) const;
  // Adds it; -1 when the arena is full.
  int AddChild(int parent, std::uint64_t key, int actor);

  SearchNode& operator[](int index) { return nodes_[index]; }
  const SearchNode& operator[](int index) const { return nodes_[index]; }
  int Size() const { return int(nodes_.size()); }

 private:
  std::vector<SearchNode> nodes_;
  int maxNodes_ = 0;
};

}  // namespace truco
