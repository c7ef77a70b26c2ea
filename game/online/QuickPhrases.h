#pragma once
// The fixed quick messages of the match; a message travels as its index.

#include <array>
#include <string_view>

namespace truco {

class QuickPhrases {
 public:
  static constexpr std::array<std::string_view, 8> kPhrases = {
      "Boa jogada!", "Vamos lá, parceiro!", "Truco na cara!", "Que sorte!",
      "Pensa rápido!", "Essa foi minha!", "Valeu!", "Bom jogo!",
  };
  static int Count() { return int(kPhrases.size()); }
  static bool Valid(int index) { return index >= 0 && index < Count(); }
  static std::string_view Get(int index) { return Valid(index) ? kPhrases[size_t(index)] : std::string_view{}; }
};

}  // namespace truco
