#pragma once
// The game's remotely configurable settings. It has none of its own yet; new
// settings are fields with their built-in values, listed in the description.

#include <boost/describe/class.hpp>

#include "game/util/ConfigData.h"

namespace truco {

struct GameConfig : ConfigData<GameConfig> {};
BOOST_DESCRIBE_STRUCT(GameConfig, (), ())

}  // namespace truco
