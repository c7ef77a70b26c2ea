#pragma once
// What a Text shows may differ from what the game wrote into it: the game
// writes its texts in its own language and the translator set here turns
// them into the player's as they are drawn or measured. The model keeps the
// written text, so code and tests read what the game wrote. Texts marked
// not to translate (names, what a player typed) are shown as written.
// Main thread only.

#include <functional>
#include <string>

namespace engine {

class Text;

class TextTranslation {
 public:
  using Translator = std::function<std::string(const std::string& written)>;

  // Null shows every text as written.
  static void Set(Translator translator);
  static bool IsSet();
  // What `text` shows: its written text, translated unless marked not to be.
  static std::string Shown(const Text& text);
  static std::string Translate(const std::string& written);
};

}  // namespace engine
