/*
 * Drives the message, the yes/no question, the loading spinner and the notification box over the
 * menu, with a harness that steps frames and presses objects by path. The first three are reached
 * through static calls on one shared instance that outlives screen loads, while a notification is
 * spawned for each use and destroyed when closed. Opening and closing are fades that take time, so
 * a test steps about a second after a Show before it presses, and again after a Hide before it
 * looks. The fades of a popup are followed through FadePanel's events, which carry the object they
 * belong to.
 */
#include "game/screens/FadePanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/FadeGroup.h"
#include "game/screens/LoadSpinManager.h"
#include "game/screens/MessageManager.h"
#include "game/screens/PanelBoxNotification.h"
#include "game/screens/YesNoMenu.h"
#include "game/state/Prefs.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"
#include "tests/harness/ScreenHarness.h"

namespace truco {
namespace {

class DialogsTest : public ::testing::Test {
 protected:
  ScreenHarness h;
  void SetUp() override { h.Load("GameMenu"); }

  // The FadeGroup sits on the parent of the background object, so the lookup goes one level up.
  // The -1 for a missing group lies outside the range of an alpha and cannot pass for a faded
  // state.
  static float GroupAlpha(engine::Object* background) {
    auto* group = background->parent()->GetComponent<FadeGroup>();
    return group ? group->alpha() : -1;
  }
};

TEST_F(DialogsTest, DialogsSurviveScreenLoads) {
  MessageManager* message = MessageManager::Instance();
  YesNoMenu* question = YesNoMenu::Instance();
  LoadSpinManager* spinner = LoadSpinManager::Instance();
  // Leaving the menu and coming back would destroy dialogs that belonged to the screen. The
  // pointers taken before the loads must still be the instances afterwards.
  h.Load("OnlineLobby");
  h.Load("GameMenu");
  EXPECT_EQ(MessageManager::instance(), message);
  EXPECT_EQ(YesNoMenu::instance(), question);
  EXPECT_EQ(LoadSpinManager::instance(), spinner);
}

TEST_F(DialogsTest, FadeOutDuringFadeInShowsFullyThenHides) {
  engine::Object* popup = MessageManager::Instance()->popup;
  std::vector<std::string> events;
  float alphaAtEndOfFadeIn = -1;
  int ids[3] = {
      FadePanel::instance()->OnEndFadeIn.Add([&](engine::Object* o) {
        // The panel's events are shared by whatever is fading, so each handler lets through the
        // popup under test and drops the rest.
        if (o != popup) return;
        events.push_back("endIn");
        alphaAtEndOfFadeIn = GroupAlpha(popup);
      }),
      FadePanel::instance()->OnStartFadeOut.Add([&](engine::Object* o) { if (o == popup) events.push_back("startOut"); }),
      FadePanel::instance()->OnEndFadeOut.Add([&](engine::Object* o) { if (o == popup) events.push_back("endOut"); }),
  };

  FadePanel::FadeIn(popup, true, 0);
  // Three frames start the fade but do not finish it. The assert below confirms that the FadeOut
  // really arrives in the middle.
  h.Step(3);
  ASSERT_TRUE(FadePanel::IsFadingIn(popup));
  ASSERT_TRUE(FadePanel::IsAnyPanelShowing());
  FadePanel::FadeOut(popup, true);
  // The empty check must come first, because back() on an empty vector is undefined.
  h.StepUntil([&] { return !events.empty() && events.back() == "endOut"; }, 5);

  // The early FadeOut is held until the fade-in has ended: endIn comes first, with the alpha at 1,
  // and then the fade-out starts and ends.
  EXPECT_EQ(events, (std::vector<std::string>{"endIn", "startOut", "endOut"}));
  EXPECT_FLOAT_EQ(alphaAtEndOfFadeIn, 1.f);
  EXPECT_FALSE(popup->activeSelf());
  EXPECT_FALSE(FadePanel::IsAnyPanelShowing());
  // The panel is back in its place for the next showing.
  EXPECT_FLOAT_EQ(popup->GetChild(0)->rectTransform().anchoredPosition.y, 0.f);
  // The handlers hold references to locals of this test, so they are taken off by id before those
  // locals go out of scope.
  FadePanel::instance()->OnEndFadeIn.Remove(ids[0]);
  FadePanel::instance()->OnStartFadeOut.Remove(ids[1]);
  FadePanel::instance()->OnEndFadeOut.Remove(ids[2]);
}

TEST_F(DialogsTest, OpenDialogsKeepPressesFromTheScreenBelow) {
  const std::string start = "MenuCanvas/PanelOffline/StartGame";
  MessageManager::Show("Aguarde.");
  h.StepSeconds(1);
  // Press reports whether the press reached the object, so false means that the dialog above took
  // it.
  EXPECT_FALSE(h.Press(start));
  MessageManager::Hide();
  h.StepSeconds(1.5);
  LoadSpinManager::Show();
  h.StepSeconds(1);
  EXPECT_FALSE(h.Press(start));
  LoadSpinManager::Hide();
  h.StepSeconds(1);
  // The same path works once both dialogs are gone, which proves that the refusals above came from
  // the dialogs and not from a wrong path.
  EXPECT_TRUE(h.Press(start));
}

TEST_F(DialogsTest, FadeOutOfAMissingPopupIsLoggedAndIgnored) {
  FadePanel::FadeOut(nullptr);
  EXPECT_TRUE(h.log().Contains("FadeOut failed obj destroyed"));
}

TEST_F(DialogsTest, MessageNotShownAgainOnceTicked) {
  const std::string text = "Sem internet no momento.";
  MessageManager::Show(text, {.dontShowAgain = true});
  h.StepSeconds(1);
  ASSERT_TRUE(MessageManager::IsShowing());
  EXPECT_EQ(h.TextOf("MessageManager/background/Panel/Title"), text);
  ASSERT_TRUE(h.IsShown("MessageManager/background/Panel/DontShowAgain"));
  ASSERT_TRUE(h.Press("MessageManager/background/Panel/DontShowAgain"));
  // The tick is stored at the press itself, before Continue. The default passed here is false, so
  // true can come only from a stored value.
  EXPECT_TRUE(Prefs::GetBool(MessageManager::DontShowAgainKey(text), false));
  ASSERT_TRUE(h.Press("MessageManager/background/Panel/Continue"));
  h.StepSeconds(1.5);
  ASSERT_FALSE(MessageManager::IsShowing());

  struct Case {
    std::string message;
    bool flag;
    bool opens;
  };
  // The ticked text stays shut when the flag is set. It opens without the flag, so the stored
  // choice counts only where the caller offers it. Another text opens with the flag, because the
  // key is made from the text.
  const Case cases[] = {{text, true, false}, {text, false, true}, {"Outra mensagem.", true, true}};
  for (const Case& c : cases) {
    MessageManager::Show(c.message, {.dontShowAgain = c.flag});
    h.StepSeconds(1);
    EXPECT_EQ(MessageManager::IsShowing(), c.opens) << c.message << " flag=" << c.flag;
    EXPECT_EQ(h.IsShown("MessageManager/background/Panel/DontShowAgain"), c.opens && c.flag);
    MessageManager::Hide();
    // Lets the fade-out end, so that the next case does not find the message still showing.
    h.StepSeconds(1.5);
  }
}

TEST_F(DialogsTest, MessageContinueClosesOnlyWithAutoClose) {
  int closed = 0;
  // With autoClose off, Continue still clicks but neither closes the message nor runs onclose. The
  // caller has to close it.
  MessageManager::Show("Aguarde.", {.onclose = [&] { ++closed; }, .autoClose = false, .buttonText = "Ok"});
  h.StepSeconds(1);
  EXPECT_EQ(h.TextOf("MessageManager/background/Panel/Continue"), "Ok");
  ASSERT_TRUE(h.Press("MessageManager/background/Panel/Continue"));
  h.StepSeconds(1.5);
  EXPECT_TRUE(MessageManager::IsShowing());
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(h.Sounds().back(), "clickNormal");

  // This Show comes while the first message is still open and takes its place, with options left
  // out falling back to their defaults. Both callbacks raise the same counter, so the final 1 also
  // shows that the replaced message's onclose did not run.
  MessageManager::Show("Pronto.", {.onclose = [&] { ++closed; }});
  h.StepSeconds(1);
  ASSERT_TRUE(h.Press("MessageManager/background/Panel/Continue"));
  h.StepSeconds(1.5);
  EXPECT_FALSE(MessageManager::IsShowing());
  EXPECT_EQ(closed, 1);
}

TEST_F(DialogsTest, BackKeyAnswersTheDialogOnTop) {
  int closed = 0;
  std::string answered;
  MessageManager::Show("Pronto.", {.onclose = [&] { ++closed; }});
  h.StepSeconds(1);
  h.PressKey(engine::Key::Escape);
  h.StepSeconds(1.5);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(MessageManager::IsShowing());

  // A message without its button stays: the caller closes it.
  MessageManager::Show("Aguarde.", {.onclose = [&] { ++closed; }, .hideClose = true});
  h.StepSeconds(1);
  h.PressKey(engine::Key::Escape);
  h.StepSeconds(1.5);
  EXPECT_TRUE(MessageManager::IsShowing());
  MessageManager::Hide();
  h.StepSeconds(1.5);

  // The back key counts as Close when that button is there and as No when it is hidden. The two
  // rounds therefore add "close " and then "no ".
  for (bool hideClose : {false, true}) {
    YesNoMenu::Show("Sair", "Deseja sair?", [&] { answered += "yes "; }, [&] { answered += "no "; },
                    [&] { answered += "close "; }, hideClose);
    h.StepSeconds(1);
    h.PressKey(engine::Key::Escape);
    h.StepSeconds(1.5);
    EXPECT_FALSE(YesNoMenu::IsShowing());
  }
  EXPECT_EQ(answered, "close no ");
}

TEST_F(DialogsTest, YesNoRunsTheChosenActionAndCloses) {
  std::string answered;
  YesNoMenu::Show("Sair", "Deseja sair da partida?", [&] { answered += "yes"; }, [&] { answered += "no"; },
                  [&] { answered += "close"; }, true);
  h.StepSeconds(1);
  // The last argument of Show hides the Close button, which leaves Yes and No as the answers.
  EXPECT_FALSE(h.IsShown("YesNoMenu/background/Panel/Close"));
  ASSERT_TRUE(h.Press("YesNoMenu/background/Panel/No"));
  h.StepSeconds(1.5);
  EXPECT_EQ(answered, "no");
  EXPECT_FALSE(YesNoMenu::IsShowing());
}

TEST_F(DialogsTest, SpinnerShownDuringFadeOutEndsHidden) {
  LoadSpinManager::Show();
  LoadSpinManager* spin = LoadSpinManager::instance();
  // Waiting on the flag rather than for a fixed time makes the checks below see the end of the
  // fade-in: full alpha, and a blocker that catches presses.
  ASSERT_TRUE(h.StepUntil([&] { return !spin->fadingIn; }, 2));
  EXPECT_FLOAT_EQ(spin->canvasGroup->alpha(), 1.f);
  EXPECT_TRUE(spin->blocker->raycastTarget);

  LoadSpinManager::Hide();
  h.Step(2);
  ASSERT_TRUE(spin->fadingOut);
  // A Show in the middle of the fade-out does not turn it round. The fade-out runs to its end and
  // the spinner stays hidden, with its blocker letting presses through again.
  LoadSpinManager::Show();
  ASSERT_TRUE(h.StepUntil([&] { return !spin->fadingOut; }, 2));
  h.StepSeconds(1);
  EXPECT_FALSE(LoadSpinManager::IsShown());
  EXPECT_FALSE(spin->blocker->raycastTarget);
  EXPECT_FLOAT_EQ(spin->canvasGroup->alpha(), 0.f);
}

TEST_F(DialogsTest, SpinnerHideDuringFadeInWaitsAndHides) {
  LoadSpinManager::Show();
  h.Step(2);
  // A Hide two frames into the fade-in is not lost: two seconds later the spinner is gone.
  LoadSpinManager::Hide();
  h.StepSeconds(2);
  EXPECT_FALSE(LoadSpinManager::IsShown());
}

TEST_F(DialogsTest, DottedNotificationCycles) {
  PanelBoxNotification* box = PanelBoxNotification::Spawn("Conectando", "Aguarde", true);
  ASSERT_NE(box, nullptr);
  // Frames of 0.05 s land clear of the half-second edges.
  struct Sample {
    double at;
    const char* text;
  };
  // The dots change every half second and start again after three. 2.3 s lies in the fifth half
  // second, one step after the cycle restarted at 1.5 s, so it shows two dots.
  const Sample samples[] = {{0.25, "Aguarde."}, {0.75, "Aguarde.."}, {1.25, "Aguarde..."},
                            {1.75, "Aguarde."}, {2.3, "Aguarde.."},  {2.8, "Aguarde..."}};
  double now = 0;
  for (const Sample& s : samples) {
    // The small margin absorbs the rounding error of adding 0.05 again and again. Without it a sum
    // a hair below the sample time would run one frame too many.
    while (now + 1e-9 < s.at) {
      h.engine().Step(0.05);
      now += 0.05;
    }
    EXPECT_EQ(box->txtDesc->text, s.text) << "at " << s.at;
  }
  box->StopLoading();
  EXPECT_FALSE(box->imgLoading->gameObject()->activeSelf());
  // Stopping also puts the dots back to the first of the cycle, whatever was shown last.
  EXPECT_EQ(box->dotText, ".");
}

TEST_F(DialogsTest, NotificationButtons) {
  std::string opened;
  PanelBoxNotification* box =
      PanelBoxNotification::Spawn("Atualize", "Há uma nova versão.", false, {.close = true, .atualizar = true});
  // Buttons not asked for in the options stay hidden.
  EXPECT_FALSE(h.IsShown("PanelBoxNotification/background/Panel/SairGame"));
  ASSERT_TRUE(h.Press("PanelBoxNotification/background/Panel/Atualizar"));
  EXPECT_TRUE(h.log().Contains(std::string("OpenUrl ") + PanelBoxNotification::kGamePageUrl));
  // The reference turns false once the object is destroyed. It is taken before Close is pressed,
  // because the raw box pointer must not be used after that.
  engine::Ref<engine::Object> ref(box->gameObject());
  ASSERT_TRUE(h.Press("PanelBoxNotification/background/Panel/Close"));
  h.Step();
  EXPECT_FALSE(ref);
}

TEST_F(DialogsTest, TheBackKeyClosesANotificationOrStopsAtIt) {
  int screenBacks = 0;
  // The listener stands in for the screen below. Returning true tells the event system that the
  // key has been handled.
  const int screen = engine::EventSystem::instance()->AddBackListener([&] {
    ++screenBacks;
    return true;
  });
  PanelBoxNotification* closable = PanelBoxNotification::Spawn("Atualize", "Há uma nova versão.", false, {.close = true});
  engine::Ref<engine::Object> first(closable->gameObject());
  h.PressKey(engine::Key::Escape);
  h.Step();
  EXPECT_FALSE(first);
  // Without a close button the box stays, and the screen under it never hears the key.
  PanelBoxNotification* waiting = PanelBoxNotification::Spawn("Conectando", "Aguarde", true, {.close = false});
  engine::Ref<engine::Object> second(waiting->gameObject());
  h.PressKey(engine::Key::Escape);
  h.Step();
  EXPECT_TRUE(second);
  EXPECT_EQ(screenBacks, 0);
  // With the box destroyed, the next Escape reaches the listener, which shows that it was in place
  // all along and was held off by the boxes.
  engine::Object::Destroy(waiting->gameObject());
  h.Step();
  h.PressKey(engine::Key::Escape);
  EXPECT_EQ(screenBacks, 1);
  // The listener refers to a local counter and must not outlive this test.
  engine::EventSystem::instance()->RemoveBackListener(screen);
}

// Pictures of the dialogs over the menu, for a person to look at.
TEST_F(DialogsTest, Screenshots) {
  std::string error;
  MessageManager::Show("Sua conexão caiu. Tente novamente mais tarde.", {.dontShowAgain = true});
  h.StepSeconds(1);
  // An empty result from Screenshot means failure, and the reason is then in error.
  EXPECT_FALSE(h.Screenshot("dialog-message.png", &error).empty()) << error;
  MessageManager::Hide();
  YesNoMenu::Show("Sair da partida", "Você perderá as moedas apostadas. Deseja sair?", [] {});
  // Long enough for the message to fade out and the question to fade in, so the picture holds just
  // one dialog.
  h.StepSeconds(1.5);
  EXPECT_FALSE(h.Screenshot("dialog-yesno.png", &error).empty()) << error;
  YesNoMenu::Instance()->OnButtonNo();
  h.StepSeconds(1.5);
  PanelBoxNotification::Spawn("Conectando", "Procurando uma mesa", true, {.close = true, .reiniciar = true});
  LoadSpinManager::Show();
  h.StepSeconds(1);
  EXPECT_FALSE(h.Screenshot("dialog-notification-spinner.png", &error).empty()) << error;
}

}  // namespace
}  // namespace truco
