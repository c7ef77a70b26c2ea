// Whole matches on the pure state, every seat choosing from its view: the
// rules and the choices allocate nothing once the table exists (the search
// clones and plays states out by the million).
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "game/match/EngineRandomSource.h"
#include "game/match/rules/OfflineTable.h"
#include "platform/engine/core/Random.h"

namespace {

long allocations = 0;
bool counting = false;

}  // namespace

void* operator new(std::size_t size) {
  if (counting) allocations++;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace truco {
namespace {

TEST(ApplyAllocation, WholeMatchesAllocateNothing) {
  for (int modalidade : {1, 2, 3})
    for (int players : {1, 2, 3}) {
      MatchConfig config;
      config.modalidade = modalidade;
      config.qntPlayers = players;
      config.melhorDe = 3;
      engine::Random generator(std::uint64_t(modalidade * 10 + players));
      EngineRandomSource random(generator);
      OfflineTable table(config, random);
      allocations = 0;
      counting = true;
      table.PlayToEnd();
      TrucoState clone = table.state;
      counting = false;
      EXPECT_TRUE(clone.IsOver());
      EXPECT_EQ(table.refusals(), 0);
      EXPECT_EQ(allocations, 0) << "variant=" << modalidade << " players=" << players;
    }
}

}  // namespace
}  // namespace truco
