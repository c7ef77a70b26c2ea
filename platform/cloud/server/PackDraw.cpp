#include "platform/cloud/server/PackDraw.h"

namespace cloud {

PackDraw::PackDraw(const SeedData& seed, std::function<std::uint64_t()> random)
    : seed_(&seed), random_(std::move(random)) {}

std::uint64_t PackDraw::Below(std::uint64_t bound) {
  // Values past the last whole multiple of bound are drawn again, so every
  // result is equally likely.
  const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % bound);
  for (;;) {
    const std::uint64_t v = random_();
    if (v < limit) return v % bound;
  }
}

int PackDraw::Partner(const PackKind& pack) {
  const int roll = pack.rollFrom + static_cast<int>(Below(static_cast<std::uint64_t>(101 - pack.rollFrom)));
  const int rarity = RarityOfRoll(roll);
  const auto span = static_cast<std::uint64_t>(pack.maxId - pack.minId + 1);
  // The seed's packs were checked to hold every rarity their roll gives.
  for (;;) {
    const int id = pack.minId + static_cast<int>(Below(span));
    if (seed_->PartnerRarity(id) == rarity) return id;
  }
}

}  // namespace cloud
