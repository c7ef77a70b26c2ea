/*
 * Scales the alpha of all graphics below an object by one factor, remembering each one's base and
 * last written value.
 */
#include "game/screens/FadeGroup.h"

#include <algorithm>

#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Graphic.h"

namespace truco {

void FadeGroup::SetAlpha(float alpha) {
  alpha_ = std::clamp(alpha, 0.f, 1.f);
  Apply();
}

void FadeGroup::Apply() {
  if (!gameObject()) return;
  // Dead entries go before the lookup, so a new graphic at a reused address cannot inherit an old
  // base.
  std::erase_if(entries_, [](const auto& kv) { return !kv.second.graphic; });
  for (engine::Graphic* g : gameObject()->GetComponentsInChildren<engine::Graphic>(true)) {
    auto [it, fresh] = entries_.try_emplace(g);
    Entry& e = it->second;
    if (fresh || !e.graphic) {
      e.graphic = engine::Ref<engine::Graphic>(g);
      e.base = g->alpha();
    } else if (g->alpha() != e.applied) {
      e.base = g->alpha();
    }
    e.applied = e.base * alpha_;
    g->SetAlpha(e.applied);
  }
}

void FadeGroup::OnDestroy() { entries_.clear(); }

}  // namespace truco
