// Every text a player meets on the screens has an English and a Spanish
// translation, and in every language it stays inside its box. The texts are
// gathered by playing the screens: the menu and whatever its buttons open,
// and whole matches of every table size.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/economy/Itens.h"
#include "game/i18n/LocalizationManager.h"
#include "game/i18n/LocalizationTable.h"
#include "game/match/DesafiosController.h"
#include "game/screens/AutoplayRun.h"
#include "game/screens/GameScreens.h"
#include "game/screens/StoreRecoveryPrompt.h"
#include "game/screens/YesNoMenu.h"
#include "game/screens/menu/MenuReviewScreens.h"
#include "game/state/Prefs.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/render/FontLibrary.h"
#include "platform/engine/render/TextFit.h"
#include "platform/engine/store/KeyValueStore.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/TextTranslation.h"
#include "tests/harness/ScreenHarness.h"

namespace truco {
namespace {

// Accented letters in UTF-8 are made of bytes from 0x80 up, which isalpha may not recognise, so
// such a byte counts as a letter. The unsigned type matters, because isalpha is undefined for
// negative values. "1.234" has no letter and needs no translation.
bool HasLetter(const std::string& text) {
  for (unsigned char c : text)
    if (std::isalpha(c) || c >= 0x80) return true;
  return false;
}

// Builds the path from the object up to its root, with the root first, in the form that the
// harness takes for a press.
std::string PathOf(const engine::Object* o) {
  std::string path = o->name();
  for (o = o->parent(); o; o = o->parent()) path = o->name() + "/" + path;
  return path;
}

// Created on first use and shared by all tests here, so the fonts are loaded once.
engine::FontLibrary& Fonts() {
  static engine::FontLibrary fonts;
  return fonts;
}

// What the screens showed: the texts as the game wrote them, and the texts
// that did not fit their box (by path), as drawn at 1920x1080 and 1280x720.
struct Seen {
  // Filled with the text before translation, since that is what the translation tables are
  // searched for.
  std::set<std::string> written;
  // Maps the path and shown text to the sizes measured, ready to print in a failure.
  std::map<std::string, std::string> overflows;
  std::set<std::string> measured;
};

bool Shown(const engine::Object& o, const engine::Text& t) {
  return o.activeInHierarchy() && t.enabled() && t.color.a > 0 && !t.text.empty();
}

void Look(Seen& seen) {
  for (engine::Object* root : engine::AllRootObjects())
    root->Visit([&](const engine::Object& o) {
      // Returning false keeps the walk out of the children, which cannot be visible under an
      // inactive parent.
      if (!o.activeInHierarchy()) return false;
      for (engine::Text* t : o.GetComponents<engine::Text>()) {
        if (!Shown(o, *t)) continue;
        if (t->translate && HasLetter(t->text)) seen.written.insert(t->text);
        // The translated text is what gets measured, because its length differs from the written
        // one.
        const std::string shown = engine::TextTranslation::Shown(*t);
        const engine::Vec2 size = o.rectTransform().rectMax() - o.rectTransform().rectMin();
        // The same text in the same box was measured already.
        const std::string key = shown + "|" + std::to_string(t->fontSize) + (t->bold ? "b" : "") +
                                (t->wrap ? "w" : "") + (t->bestFit ? "f" + std::to_string(t->minFontSize) : "") +
                                (t->ellipsis ? "e" : "") +
                                "|" + std::to_string(size.x) + "x" + std::to_string(size.y);
        // The key holds the text, the box size and the text settings that affect the layout, but
        // not the path. A text met in two equal boxes is measured once and reported under the
        // first path. Without this the layout would be repeated at each look.
        if (!seen.measured.insert(key).second) continue;
        // 1920 times 2/3 is 1280, and 1080 times 2/3 is 720. Both are tried because rounding of
        // the glyphs can make a text fit at one scale and not at the other.
        for (float scale : {1.f, 2.f / 3}) {
          const engine::FittedText fit = engine::TextFit::Layout(Fonts(), *t, shown, scale, size.x, size.y);
          if (fit.fits) continue;
          // The laid-out block is in scaled pixels, so it is divided by the scale to compare with
          // the box.
          seen.overflows.emplace(PathOf(&o) + " \"" + shown + "\"",
                                 "box " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) +
                                     " text " + std::to_string(int(fit.block.width / scale)) + "x" +
                                     std::to_string(int(fit.block.height() / scale)) + " at scale " +
                                     std::to_string(scale).substr(0, 4));
          // One failing scale is enough to report the text.
          break;
        }
      }
      return true;
    });
}

// Looks every few frames where a frame is drawn, so what it sees is what
// the player would.
void Watch(ScreenHarness& h, Seen& seen) {
  // The hook runs long after this function has returned, so it shares ownership of the counter. It
  // keeps only a reference to seen, which must therefore outlive the harness's last frame.
  auto frame = std::make_shared<long>(0);
  h.engine().AddFrameHook(engine::FramePhase::Draw, [&seen, frame] {
    if (++*frame % 4 == 0) Look(seen);
  });
}

// Names are names in every language: the partners' and the player's.
void DropNames(std::set<std::string>& written) {
  // Removes whole texts only; a sentence with a name inside it stays. The nickname is the current
  // one, so this must run before it changes. Measurements are kept, because names have to fit too.
  written.erase(Prefs::GetNickname());
  for (int id = 1; id <= Itens::kCount; ++id) written.erase(Itens::GetPcoDefinition(id).name);
}

// Returns paths and not pointers, since the buttons are destroyed when the menu is loaded afresh.
std::vector<std::string> ShownButtons() {
  std::vector<std::string> paths;
  for (engine::Object* root : engine::AllRootObjects())
    for (engine::Button* b : root->GetComponentsInChildren<engine::Button>())
      if (b->IsInteractable()) paths.push_back(PathOf(b->gameObject()));
  return paths;
}

const SystemLanguage kLanguages[] = {SystemLanguage::Portuguese, SystemLanguage::English, SystemLanguage::Spanish};

class ScreenTextsTest : public ::testing::Test {
 protected:
  // Without the fonts the measurements would mean nothing, so the test stops here.
  void SetUp() override { ASSERT_TRUE(Fonts().ok()) << Fonts().error(); }
  // These settings are static and the matches change them, so they are put back for whatever test
  // runs next.
  void TearDown() override {
    DesafiosController::qntPlayers = 3;
    DesafiosController::melhorDe = 3;
    DesafiosController::modalidade = 1;
  }
  static ScreenHarnessOptions In(SystemLanguage language) {
    ScreenHarnessOptions o;
    o.language = language;
    return o;
  }
  static void ExpectTranslated(const std::set<std::string>& written) {
    for (SystemLanguage language : {SystemLanguage::English, SystemLanguage::Spanish}) {
      const LocalizationTable& table = LocalizationManager::TableFor(language);
      std::string missing;
      // Gathers all missing texts into one message, so a single run lists everything left to
      // translate.
      for (const std::string& text : written)
        if (!table.Has(text)) missing += "\n  \"" + text + "\"";
      EXPECT_TRUE(missing.empty()) << SystemLanguages::Name(language) << " has no entry for:" << missing;
    }
  }
  static void ExpectFitting(SystemLanguage language, const Seen& seen) {
    std::string list;
    for (const auto& [what, how] : seen.overflows) list += "\n  " + what + ": " + how;
    EXPECT_TRUE(seen.overflows.empty()) << "in " << SystemLanguages::Name(language) << " too large for the box:" << list;
  }
};

// The menu, then each of its buttons pressed on a fresh menu, and each
// button of what that opened.
TEST_F(ScreenTextsTest, TheMenuAndWhatItsButtonsOpen) {
  for (SystemLanguage language : kLanguages) {
    SCOPED_TRACE(SystemLanguages::Name(language));
    // Declared before the harness and so destroyed after it, because the frame hook writes into
    // it. The other tests keep the same order.
    Seen seen;
    ScreenHarness h(In(language));
    h.engine().scenes().LoadScene(0);
    h.Step();
    ASSERT_TRUE(h.StepUntil([&] { return h.ActiveScreen() == "GameMenu"; }, 10));
    Watch(h, seen);
    h.StepSeconds(2);
    // The menu's own buttons, taken once. They decide what to press and, further down, which
    // buttons belong to an opened panel.
    const std::vector<std::string> first = ShownButtons();
    std::set<std::string> pressed;
    for (const std::string& path : first) {
      // A fresh menu for each button keeps the panel opened by one from covering the next.
      h.Load("GameMenu");
      h.StepSeconds(1);
      // A button in the list may be covered or absent on the new menu; it is then passed over.
      if (!h.Press(path)) continue;
      h.StepSeconds(1.5);
      pressed.insert(path);
      for (const std::string& inner : ShownButtons()) {
        // Skips the menu's own buttons, which have their turn in the outer loop, and pairs pressed
        // before. The pair is recorded with its outer button, so the same inner path under another
        // button still counts.
        if (std::count(first.begin(), first.end(), inner) || !pressed.insert(path + ">" + inner).second) continue;
        // An inner press can lead to another screen, where the remaining paths no longer apply.
        if (h.ActiveScreen() != "GameMenu") break;
        h.Press(inner);
        h.StepSeconds(1.5);
      }
      // Signing out gives the next menu a new player's name.
      DropNames(seen.written);
    }
    // Guards against passing with nothing looked at because the presses failed.
    EXPECT_GT(pressed.size(), 3u);
    DropNames(seen.written);
    // The written texts are gathered in Portuguese, the language they are written in, and checked
    // against both tables in one go. The fit is checked in each language.
    if (language == SystemLanguage::Portuguese) ExpectTranslated(seen.written);
    ExpectFitting(language, seen);
  }
}

TEST_F(ScreenTextsTest, MatchesOfEveryTableSize) {
  // Each table size is paired with a different variant, and a single game per match keeps the runs
  // short.
  const AutoplayOptions runs[] = {{.players = 1, .variant = 3, .bestOf = 1},
                                  {.players = 2, .variant = 1, .bestOf = 1},
                                  {.players = 3, .variant = 2, .bestOf = 1}};
  for (SystemLanguage language : kLanguages) {
    SCOPED_TRACE(SystemLanguages::Name(language));
    Seen seen;
    for (const AutoplayOptions& run : runs) {
      // Each match gets a new harness, while seen is shared by the three, so a text common to all
      // of them is measured once.
      ScreenHarness h(In(language));
      h.Load("GameMenu");
      Watch(h, seen);
      AutoplayResult r = AutoplayRun::Play(h.engine(), *h.screens(), run);
      ASSERT_TRUE(r.finished) << r.error;
      // The watcher looks at every fourth drawn frame, so these eight let it see the end of the
      // match.
      h.Step(8);
      DropNames(seen.written);
    }
    if (language == SystemLanguage::Portuguese) ExpectTranslated(seen.written);
    ExpectFitting(language, seen);
  }
}

// Every screen a screenshot can name (truco --screenshot F --screen NAME),
// opened at once, and the question about a damaged store.
TEST_F(ScreenTextsTest, EveryNamedScreenAndTheStoreRecoveryQuestion) {
  std::vector<std::string> names = {"GameMenu", "GameLogin", "OnlineLobby", "BadConnection"};
  for (const std::string& name : MenuReviewScreens::Names()) names.push_back(name);
  for (SystemLanguage language : kLanguages) {
    SCOPED_TRACE(SystemLanguages::Name(language));
    Seen seen;
    ScreenHarness h(In(language));
    // The review screens are loaded by name below and have to be known before that.
    MenuReviewScreens::Register(h.engine().scenes());
    Watch(h, seen);
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      h.Load(name);
      h.StepSeconds(2);
      EXPECT_EQ(h.ActiveScreen(), name);
    }
    // No file exists at this path yet, which is a new store and not a damaged one.
    engine::KeyValueStore damaged({h.storeDirectory() + "/recovery.json"});
    StoreRecoveryPrompt::ShowIfDamaged(damaged);  // not damaged: nothing shows
    EXPECT_FALSE(YesNoMenu::IsShowing());
    {
      // One save leaves a good copy beside the file. The block ends this store before the file is
      // overwritten.
      engine::KeyValueStore good({h.storeDirectory() + "/recovery.json"});
      good.SetInt("coins", 1);
      good.Save();
    }
    { std::ofstream(h.storeDirectory() + "/recovery.json") << "damaged"; }
    engine::KeyValueStore offered({h.storeDirectory() + "/recovery.json"});
    ASSERT_TRUE(StoreRecoveryPrompt::ShowIfDamaged(offered));
    h.StepSeconds(1);
    EXPECT_TRUE(YesNoMenu::IsShowing());
    // Escape answers the question with a refusal, after which the copy is no longer offered.
    h.PressKey(engine::Key::Escape);
    h.StepSeconds(1);
    EXPECT_FALSE(offered.backupOffered()) << "the back key declines";
    { std::ofstream(h.storeDirectory() + "/recovery.json.backup") << "damaged too"; }
    { std::ofstream(h.storeDirectory() + "/recovery.json") << "damaged"; }
    // Now the file and its copy are both broken. The prompt still appears, which brings the text
    // for that case in front of the watcher.
    engine::KeyValueStore lost({h.storeDirectory() + "/recovery.json"});
    ASSERT_TRUE(StoreRecoveryPrompt::ShowIfDamaged(lost));
    h.StepSeconds(1);
    DropNames(seen.written);
    if (language == SystemLanguage::Portuguese) ExpectTranslated(seen.written);
    ExpectFitting(language, seen);
  }
}

// Pictures to look at: the menu and a dealt table in Spanish.
TEST_F(ScreenTextsTest, SpanishMenuAndTablePictures) {
  ScreenHarness h(In(SystemLanguage::Spanish));
  h.Load("GameMenu");
  h.StepSeconds(2);
  // Translation happens when a text is drawn, so the object still holds the Portuguese word while
  // the picture shows Spanish.
  ASSERT_EQ(h.TextOf("MenuCanvas/PanelOffline/StartGame/Text"), "Jogar") << "the model keeps the written text";
  std::string error;
  EXPECT_FALSE(h.Screenshot("menu-es.png", &error).empty()) << error;
  h.Load("GameScene");
  // Gives the deal time to finish, so that the cards are on the table in the picture.
  h.StepSeconds(4);
  EXPECT_FALSE(h.Screenshot("match-es.png", &error).empty()) << error;
}

}  // namespace
}  // namespace truco
