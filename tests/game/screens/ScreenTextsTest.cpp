// Every text a player meets on the screens has an English and a Spanish
// translation. The texts are gathered by playing the screens: the menu and
// whatever its buttons open, and whole matches of every table size.

#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>

#include "game/i18n/LocalizationManager.h"
#include "game/i18n/LocalizationTable.h"
#include "game/economy/Itens.h"
#include "game/match/DesafiosController.h"
#include "game/state/Prefs.h"
#include "game/screens/AutoplayRun.h"
#include "game/screens/GameScreens.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "tests/harness/ScreenHarness.h"

namespace truco {
namespace {

bool HasLetter(const std::string& text) {
  for (unsigned char c : text)
    if (std::isalpha(c) || c >= 0x80) return true;
  return false;
}

// Gathers, every few frames, the texts on show that are drawn translated.
class TextCollector : public engine::Component {
 public:
  std::set<std::string>* seen = nullptr;
  void LateUpdate() override {
    if (++frame_ % 4 == 0) Collect(*seen);
  }
  static void Collect(std::set<std::string>& seen) {
    for (engine::Object* root : engine::AllRootObjects())
      root->Visit([&](const engine::Object& o) {
        if (!o.activeInHierarchy()) return false;
        for (engine::Text* t : o.GetComponents<engine::Text>())
          if (t->enabled() && t->translate && t->color.a > 0 && HasLetter(t->text)) seen.insert(t->text);
        return true;
      });
  }

 private:
  long frame_ = 0;
};

class ScreenTextsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    DesafiosController::qntPlayers = 3;
    DesafiosController::melhorDe = 3;
    DesafiosController::modalidade = 1;
  }
  static void Watch(ScreenHarness& h, std::set<std::string>& seen) {
    engine::Object* o = engine::Object::Create("TextCollector");
    o->DontDestroyOnLoad();
    o->AddComponent<TextCollector>()->seen = &seen;
    (void)h;
  }
  // Names are names in every language: the partners' and the player's.
  static void DropNames(std::set<std::string>& seen) {
    seen.erase(Prefs::GetNickname());
    for (int id = 1; id <= Itens::kCount; ++id) seen.erase(Itens::GetPcoDefinition(id).name);
  }
  static void ExpectTranslated(const std::set<std::string>& seen) {
    for (SystemLanguage language : {SystemLanguage::English, SystemLanguage::Spanish}) {
      const LocalizationTable& table = LocalizationManager::TableFor(language);
      std::string missing;
      for (const std::string& text : seen)
        if (!table.Has(text)) missing += "\n  \"" + text + "\"";
      EXPECT_TRUE(missing.empty()) << SystemLanguages::Name(language) << " has no entry for:" << missing;
    }
  }
};

std::string PathOf(const engine::Object* o) {
  std::string path = o->name();
  for (o = o->parent(); o; o = o->parent()) path = o->name() + "/" + path;
  return path;
}

std::vector<std::string> ShownButtons() {
  std::vector<std::string> paths;
  for (engine::Object* root : engine::AllRootObjects())
    for (engine::Button* b : root->GetComponentsInChildren<engine::Button>())
      if (b->IsInteractable()) paths.push_back(PathOf(b->gameObject()));
  return paths;
}

// The menu, then each of its buttons pressed on a fresh menu, and each
// button of what that opened.
TEST_F(ScreenTextsTest, TheMenuAndWhatItsButtonsOpenAreTranslated) {
  std::set<std::string> seen;
  ScreenHarness h;
  h.engine().scenes().LoadScene(0);
  h.Step();
  ASSERT_TRUE(h.StepUntil([&] { return h.ActiveScreen() == "GameMenu"; }, 10));
  Watch(h, seen);
  h.StepSeconds(2);
  const std::vector<std::string> first = ShownButtons();
  std::set<std::string> pressed;
  for (const std::string& path : first) {
    h.Load("GameMenu");
    h.StepSeconds(1);
    if (!h.Press(path)) continue;
    h.StepSeconds(1.5);
    pressed.insert(path);
    for (const std::string& inner : ShownButtons()) {
      if (std::count(first.begin(), first.end(), inner) || !pressed.insert(path + ">" + inner).second) continue;
      if (h.ActiveScreen() != "GameMenu") break;
      h.Press(inner);
      h.StepSeconds(1.5);
    }
  }
  EXPECT_GT(pressed.size(), 3u);
  DropNames(seen);
  ExpectTranslated(seen);
}

TEST_F(ScreenTextsTest, MatchesOfEveryTableSizeAreTranslated) {
  std::set<std::string> seen;
  const AutoplayOptions runs[] = {{.players = 1, .variant = 3, .bestOf = 1},
                                  {.players = 2, .variant = 1, .bestOf = 1},
                                  {.players = 3, .variant = 2, .bestOf = 1}};
  for (const AutoplayOptions& run : runs) {
    ScreenHarness h;
    h.Load("GameMenu");
    Watch(h, seen);
    AutoplayResult r = AutoplayRun::Play(h.engine(), *h.screens(), run);
    ASSERT_TRUE(r.finished) << r.error;
    h.Step(8);
    DropNames(seen);
  }
  ExpectTranslated(seen);
}

}  // namespace
}  // namespace truco
