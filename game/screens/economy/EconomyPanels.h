#pragma once
// The economy's panels on a screen, built hidden: the shop, the packs, the
// daily reward, the free coins, the video's confirmation and the reward popup. The menu opens them
// from its buttons through these entry points. Main thread only.

namespace engine {
class Object;
}

namespace truco {

class EconomyPanels {
 public:
  // Builds every panel under `canvas` and composes them (the popup announces
  // the grants, the shop's video button shows an advert).
  static void Build(engine::Object* canvas);
  static void OpenShop();
  static void OpenPacks();
  static void OpenFreeCoins();
};

}  // namespace truco
