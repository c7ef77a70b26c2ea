#pragma once
// What a drawn person looks like: face, hair, colours, clothes, accessories.
// Drawn by CharacterArt; made from a seed so a partner or a bot always gets
// the same face.

#include <cstdint>

#include "platform/engine/core/Math.h"

namespace truco {

enum class HairStyle { Bald, Buzz, Short, SidePart, Curly, Afro, Mohawk, Long, Ponytail, Bun, Bob, Braids };
enum class FacialHair { None, Stubble, Moustache, Beard, Goatee };
enum class Mouth { Smile, Grin, Neutral, Smirk };
enum class Accessory { None, Glasses, Sunglasses, Cap, StrawHat, Headband, Bandana };
enum class Shirt { Tee, Collar, Hoodie, Jacket, Jersey };

struct CharacterLook {
  bool female = false;
  engine::Color skin;
  engine::Color hair;
  engine::Color eyes;
  engine::Color shirt;
  engine::Color shirtTrim;
  engine::Color accessoryColor;
  engine::Color background;
  engine::Color backgroundDark;
  float faceWidth = 1;   // 0.9 .. 1.1
  float jaw = 0.5f;      // 0 round .. 1 square
  float browTilt = 0;    // -1 worried .. 1 stern
  int nose = 0;          // 0..2
  HairStyle hairStyle = HairStyle::Short;
  FacialHair facialHair = FacialHair::None;
  Mouth mouth = Mouth::Smile;
  Accessory accessory = Accessory::None;
  Shirt shirtStyle = Shirt::Tee;
  bool earrings = false;
  bool chain = false;
  bool freckles = false;

  // Deterministic for (seed, female).
  static CharacterLook FromSeed(std::uint64_t seed, bool female);
};

}  // namespace truco
