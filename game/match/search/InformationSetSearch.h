#pragma once
// Monte Carlo tree search over what one seat knows (information-set MCTS).
// Every iteration samples a world consistent with the seat's view (the game
// redeals what the seat has not seen), walks one shared tree keyed by what
// the seat observes, grows it by one node and plays the world out with the
// game's policy. The decision is the most visited of the seat's own actions.
//
// The real hidden cards never reach the search: the first thing an
// iteration does is ask the game for a sampled world, and the game builds it
// from the seat's view alone. So two positions that the seat cannot tell
// apart give the same decision for the same seed and iteration budget.
//
// A game G is a copyable value with:
//   using Action = ...;                      copyable
//   int CurrentSeat() const;                 the seat to act
//   bool IsOver() const;                     the episode (for truco, the hand) ended
//   void LegalActions(std::vector<Action>&) const;   of the seat to act, never empty
//   void Apply(const Action&, engine::Random&);   the rules' own draws from it
//   std::uint64_t ObservedKey(const Action&, int viewer) const;
//       what `viewer` sees of the seat to act taking the action; equal keys
//       for actions the viewer cannot tell apart
//   G Determinized(int viewer, engine::Random&) const;
//       a world that agrees with everything `viewer` knows, built only from it
//   Action PolicyAction(engine::Random&);   the playout policy's choice (a
//       policy may remember, as a player does, in the world it plays)
//   double Reward(int seat) const;           once IsOver(); on the scale of the
//       exploration constant (about [0, 1])
// Thread-free: one search per thread.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <vector>

#include "game/match/search/SearchOptions.h"
#include "game/match/search/SearchTree.h"
#include "platform/engine/core/Check.h"
#include "platform/engine/core/Clock.h"
#include "platform/engine/core/Random.h"

namespace truco {

template <class G>
concept SearchGame = std::copyable<G> && std::copyable<typename G::Action> &&
    requires(const G& g, G& m, const typename G::Action& a, std::vector<typename G::Action>& out,
             engine::Random& rng, int seat) {
      { g.CurrentSeat() } -> std::convertible_to<int>;
      { g.IsOver() } -> std::convertible_to<bool>;
      g.LegalActions(out);
      m.Apply(a, rng);
      { g.ObservedKey(a, seat) } -> std::convertible_to<std::uint64_t>;
      { g.Determinized(seat, rng) } -> std::convertible_to<G>;
      { m.PolicyAction(rng) } -> std::convertible_to<typename G::Action>;
      { g.Reward(seat) } -> std::convertible_to<double>;
    };

template <SearchGame G>
class InformationSetSearch {
 public:
  using Action = typename G::Action;

  struct Choice {
    Action action;
    double mean = 0;  // the chosen action's mean reward for the seat
    std::uint32_t visits = 0;
  };

  explicit InformationSetSearch(SearchOptions options) : options_(options) {}

  // The action `root`'s seat on turn should take. `root` may hold every
  // seat's cards; the search reads them only through Determinized.
  Choice Decide(const G& root) {
    stats_ = {};
    const int viewer = root.CurrentSeat();
    std::vector<Action> rootActions;
    root.LegalActions(rootActions);
    TRUCO_CHECK(!rootActions.empty());
    if (rootActions.size() == 1) return {rootActions.front(), 0, 0};

    engine::Random rng(options_.seed);
    tree_.Reset(options_.maxNodes);
    const double deadline =
        options_.clock != nullptr ? options_.clock->Now() + options_.budgetMs / 1000.0 : 0;
    for (;;) {
      if (options_.iterations > 0) {
        if (stats_.iterations >= options_.iterations) break;
      } else if (options_.clock == nullptr || options_.budgetMs <= 0) {
        break;
      } else if (stats_.iterations % 16 == 0 && options_.clock->Now() >= deadline &&
                 stats_.iterations > 0) {
        break;
      }
      Iterate(root, viewer, rng);
      ++stats_.iterations;
    }
    stats_.nodes = tree_.Size();

    // The most visited action; a tie goes to the better mean, then to the
    // first in the game's order.
    Choice best{rootActions.front(), 0, 0};
    bool found = false;
    for (const Action& a : rootActions) {
      const int child = tree_.FindChild(SearchTree::kRoot, root.ObservedKey(a, viewer));
      if (child < 0) continue;
      const SearchNode& n = tree_[child];
      if (!found || n.visits > best.visits || (n.visits == best.visits && n.Mean() > best.mean)) {
        best = {a, n.Mean(), n.visits};
        found = true;
      }
    }
    return best;
  }

  // The root's statistics per own action, for tests and logs: mean and visits
  // of the child reached by `action`.
  Choice RootStats(const G& root, const Action& action) const {
    const int child = tree_.FindChild(SearchTree::kRoot, root.ObservedKey(action, root.CurrentSeat()));
    if (child < 0) return {action, 0, 0};
    return {action, tree_[child].Mean(), tree_[child].visits};
  }

  const SearchStats& Stats() const { return stats_; }

 private:
  void Iterate(const G& root, int viewer, engine::Random& rng) {
    G world = root.Determinized(viewer, rng);
    path_.clear();
    path_.push_back(SearchTree::kRoot);
    int node = SearchTree::kRoot;
    bool inTree = true;
    while (!world.IsOver()) {
      const int actor = world.CurrentSeat();
      if (!inTree) {
        const Action a = world.PolicyAction(rng);
        world.Apply(a, rng);
        ++stats_.playoutSteps;
        continue;
      }
      if (actor != viewer && options_.othersByPolicy) {
        const Action a = world.PolicyAction(rng);
        node = Descend(node, world.ObservedKey(a, viewer), actor, inTree);
        world.Apply(a, rng);
      } else {
        const Action a = SelectInTree(world, node, actor, viewer, rng, inTree);
        world.Apply(a, rng);
      }
      ++stats_.playoutSteps;
    }
    for (int n : path_) {
      SearchNode& s = tree_[n];
      ++s.visits;
      if (s.actor >= 0) s.rewardSum += world.Reward(s.actor);
    }
  }

  // Follows (or grows) the edge `key`; growing one node ends the descent.
  int Descend(int node, std::uint64_t key, int actor, bool& inTree) {
    int child = tree_.FindChild(node, key);
    if (child < 0) {
      inTree = false;
      child = tree_.AddChild(node, key, actor);
      if (child < 0) return node;
    }
    tree_[child].available++;
    path_.push_back(child);
    return child;
  }

  Action SelectInTree(const G& world, int& node, int actor, int viewer, engine::Random& rng,
                      bool& inTree) {
    actions_.clear();
    world.LegalActions(actions_);
    keys_.clear();
    untried_.clear();
    for (int i = 0; i < int(actions_.size()); ++i) {
      const std::uint64_t key = world.ObservedKey(actions_[i], viewer);
      bool seen = false;
      for (std::uint64_t k : keys_) seen = seen || k == key;
      keys_.push_back(key);
      if (seen) continue;  // actions the viewer cannot tell apart share one edge
      const int child = tree_.FindChild(node, key);
      if (child < 0) {
        untried_.push_back(i);
      } else {
        tree_[child].available++;
      }
    }
    if (!untried_.empty()) {
      const int i = untried_[rng.Below(std::uint32_t(untried_.size()))];
      const int child = tree_.AddChild(node, keys_[i], actor);
      inTree = false;
      if (child >= 0) {
        tree_[child].available++;
        path_.push_back(child);
        node = child;
      }
      return actions_[i];
    }
    int bestIndex = -1;
    int bestChild = -1;
    double bestScore = 0;
    for (int i = 0; i < int(actions_.size()); ++i) {
      const int child = tree_.FindChild(node, keys_[i]);
      const SearchNode& c = tree_[child];
      const double score = c.Mean() + options_.exploration *
                                          std::sqrt(std::log(double(c.available)) / double(c.visits));
      if (bestIndex < 0 || score > bestScore) {
        bestScore = score;
        bestIndex = i;
        bestChild = child;
      }
    }
    path_.push_back(bestChild);
    node = bestChild;
    return actions_[bestIndex];
  }

  SearchOptions options_;
  SearchTree tree_;
  SearchStats stats_;
  std::vector<int> path_;
  std::vector<Action> actions_;
  std::vector<std::uint64_t> keys_;
  std::vector<int> untried_;
};

}  // namespace truco
