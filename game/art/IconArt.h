#pragma once
// Small game pictures: the coin, the experience star, and the shop's packs
// ("tradiciona01", "especial01", "ultimate01", "legendary01", and the cup
// pack "packworldcup").

#include <string>
#include <vector>

#include "platform/engine/draw/Painter.h"

namespace truco {

enum class IconKind { Coin, Experience, PackTraditional, PackSpecial, PackUltimate, PackLegendary, PackWorldCup };

class IconArt {
 public:
  static int Width(IconKind kind);
  static int Height(IconKind kind);
  // "coin", "experience", "tradiciona01", "especial01", "ultimate01",
  // "legendary01", "packworldcup".
  static std::string Name(IconKind kind);
  static const std::vector<IconKind>& All();
  static void Draw(engine::Painter& p, IconKind kind);

 private:
  static void DrawCoin(engine::Painter& p, double cx, double cy, double r);
  static void DrawPack(engine::Painter& p, IconKind kind);
};

}  // namespace truco
