/*
 * Keeps the nodes in one vector, linked by index, with each parent's children in a list that
 * FindChild scans and AddChild extends at the front.
 */
#include "game/match/search/SearchTree.h"

namespace truco {

void SearchTree::Reset(int maxNodes) {
  maxNodes_ = maxNodes < 1 ? 1 : maxNodes;
  nodes_.clear();
  nodes_.emplace_back();
}

int SearchTree::FindChild(int parent, std::uint64_t key) const {
  for (int c = nodes_[parent].firstChild; c >= 0; c = nodes_[c].nextSibling) {
    if (nodes_[c].key == key) return c;
  }
  return -1;
}

int SearchTree::AddChild(int parent, std::uint64_t key, int actor) {
  if (int(nodes_.size()) >= maxNodes_) return -1;
  const int index = int(nodes_.size());
  // Growth may move the nodes, so references taken before this call go stale.
  SearchNode& node = nodes_.emplace_back();
  node.key = key;
  node.parent = parent;
  node.actor = actor;
  node.nextSibling = nodes_[parent].firstChild;
  nodes_[parent].firstChild = index;
  return index;
}

}  // namespace truco
