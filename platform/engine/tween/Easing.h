#pragma once
// Easing curves as pure functions of normalised time: Evaluate(e, 0) == 0 and
// Evaluate(e, 1) == 1 for every curve; back and elastic overshoot in between.

#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
};

// `t` is clamped to 0..1.
float Evaluate(Ease ease, float t);

// "linear", "easeOutBack", "inOutQuad"... (letter case ignored); nothing for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine
