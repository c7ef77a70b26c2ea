/*
 * Plays whole matches by simulated presses and virtual time, then checks what can be reached from
 * the match screen: the rating prompt on leaving and the contact form. The rating tests install
 * their own ReviewService, let a match run to its end panel and watch which exit press leaves and
 * which one brings up the prompt. The contact tests share a fixture that connects the game to a
 * local server, so a message can be followed from the form to the operator's list. The review
 * service, the backend connection and the run language are shared state, so each test puts back
 * what it has set.
 */
#include "game/screens/menu/MatchMenuPanels.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fstream>
#include <memory>
#include <string>

#include "game/backend/BackendManager.h"
#include "game/backend/ServiceErrorText.h"
#include "game/economy/MatchRewards.h"
#include "game/i18n/LocalizationManager.h"
#include "game/screens/match/InterfaceController.h"
#include "game/screens/match/MatchView.h"
#include "game/screens/GameScreens.h"
#include "game/screens/LoadSpinManager.h"
#include "game/screens/LoadingCurtain.h"
#include "game/screens/PanelBoxNotification.h"
#include "game/screens/login/LoginRun.h"
#include "game/screens/menu/PanelContatoGame.h"
#include "game/screens/menu/RateUsPanel.h"
#include "game/screens/menu/ReviewAppManager.h"
#include "game/state/Prefs.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/review/ReviewService.h"
#include "tests/harness/LocalServices.h"
#include "tests/harness/ScreenHarness.h"

namespace truco {
namespace {

namespace json = boost::json;

const std::string kRate = "RateUsPanel/background/Panel/";
const std::string kPopup = "PrizePopupLayer/PrizePopup";

// Plays the match screen by itself to its end panel.
InterfaceController* PlayAMatch(ScreenHarness& h) {
  // Set before the scene loads, so that the match starts with them: no test presses a card, so the
  // match has to play itself.
  h.screens()->matchOptions.autoPlayer = true;
  h.screens()->matchOptions.fastMode = true;
  h.Load("GameScene");
  auto* view = h.FindComponent<MatchView>();
  InterfaceController* ui = view ? view->scene.interfaceController : nullptr;
  // Null means that the scene has no match view or no controller, or that the end panel did not
  // come up within the limit. Callers assert on the result before they press anything.
  if (!ui || !h.StepUntil([&] { return ui->panelEndGame->activeSelf(); }, 3000)) return nullptr;
  h.Step(2);
  // A prize popup may lie over the end panel. It is closed here so that the caller's next press
  // can go to the exit button.
  if (h.IsShown(kPopup)) h.Press(kPopup + "/Panel/Continue");
  return ui;
}

TEST(MatchPanels, TheRatingPromptComesOnLeavingAfterTheSecondFinishedMatchOnly) {
  ScreenHarness h;
  review::ReviewOptions options;
  // The record file is read back at the end of the test to count how often the player was asked.
  options.recordPath = h.storeDirectory() + "/reviews.jsonl";
  options.openBrowser = false;
  review::ReviewService::Install(std::make_unique<review::ReviewService>(options));
  review::ReviewService& reviews = review::ReviewService::Shared();

  // The first and third exits leave at once. The second brings up the prompt instead, so that
  // round needs a further press on the exit button before the wait below can succeed.
  for (int match = 1; match <= 3; ++match) {
    SCOPED_TRACE("match " + std::to_string(match));
    ASSERT_NE(PlayAMatch(h), nullptr);
    EXPECT_EQ(MatchRewards::FinishedMatches(), match);
    ASSERT_TRUE(h.Press("btnSairEndGame"));
    h.Step();
    if (match == 2) {
      ASSERT_TRUE(h.IsShown("RateUsPanel")) << "shown instead of leaving";
      EXPECT_EQ(h.ActiveScreen(), "GameScene");
      EXPECT_FALSE(h.Screenshot("match-rate-us.png").empty());
      // The request is already counted before Yes is pressed, which is why the launch below goes
      // through within one step and without the spinner.
      EXPECT_EQ(reviews.requests(), 1) << "prepared while the player reads";
      ASSERT_TRUE(h.Press(kRate + "Yes"));
      h.Step();
      EXPECT_FALSE(LoadSpinManager::IsShown()) << "a prepared request needs no wait";
      EXPECT_EQ(reviews.launches(), 1);
      EXPECT_TRUE(h.IsShown("RateUsPanel")) << "the panel stays after yes";
      ASSERT_TRUE(h.Press(kRate + "No"));
      EXPECT_FALSE(h.IsShown("RateUsPanel"));
      ASSERT_TRUE(h.Press("btnSairEndGame")) << "the second exit leaves";
    }
    ASSERT_TRUE(h.StepUntil([&] { return h.ActiveScreen() == "GameMenu"; }, 60));
  }
  // Counted again after the third match: leaving that one launched nothing more.
  EXPECT_EQ(reviews.launches(), 1);
  std::ifstream recorded(options.recordPath);
  std::string line, last;
  // Counts the lines and keeps the last one. A missing or empty file leaves the count at 0, so the
  // check below fails.
  int lines = 0;
  while (std::getline(recorded, line)) ++lines, last = line;
  EXPECT_EQ(lines, 1) << "the ask is recorded once";
  EXPECT_NE(last.find("review_launched"), std::string::npos);
  // The service is shared by the whole process, so the test's own one is taken out before the next
  // test runs.
  review::ReviewService::Install(nullptr);
}

TEST(MatchPanels, ALaunchWithNothingPreparedWaitsUnderTheSpinner) {
  ScreenHarness h;
  review::ReviewOptions options;
  options.openBrowser = false;
  review::ReviewService::Install(std::make_unique<review::ReviewService>(options));
  ASSERT_NE(PlayAMatch(h), nullptr);
  RateUsPanel* panel = h.FindComponent<RateUsPanel>(true);
  ASSERT_NE(panel, nullptr);
  // With this flag the prompt comes after the first finished match, where the test above needs
  // two.
  panel->test = true;
  ASSERT_TRUE(h.Press("btnSairEndGame"));
  h.Step();
  ASSERT_TRUE(h.IsShown("RateUsPanel"));
  // Dropping the prepared info after the prompt is up, but before Yes, forces the launch to ask
  // for a new one first.
  ReviewAppManager::instance()->playReviewInfo = nullptr;  // used up elsewhere
  ASSERT_TRUE(h.Press(kRate + "Yes"));
  h.Step();
  EXPECT_TRUE(LoadSpinManager::IsShown()) << "nothing was prepared: the player waits for it";
  h.StepSeconds(2);
  EXPECT_EQ(review::ReviewService::Shared().launches(), 1);
  EXPECT_FALSE(LoadSpinManager::IsShown()) << "the spinner goes once the review is launched";
  ASSERT_TRUE(h.Press(kRate + "Close"));
  // The flag is still set here, yet the second press on the exit leaves.
  ASSERT_TRUE(h.Press("btnSairEndGame")) << "shown once per match screen, even in test mode";
  ASSERT_TRUE(h.StepUntil([&] { return h.ActiveScreen() == "GameMenu"; }, 60));
  review::ReviewService::Install(nullptr);
}

class MatchContact : public ::testing::Test {
 protected:
  // The backend is connected before the scene loads, and its answers are posted to the harness
  // engine's dispatcher.
  void SetUp() override {
    h = std::make_unique<ScreenHarness>();
    BackendManager::Connect(services.url(), h->engine().dispatcher());
    h->screens()->matchOptions.fastMode = true;
    h->Load("GameScene");
    // The table is seen, and pressed, once it is dressed.
    h->StepUntil([&] { return !LoadingCurtain::IsShowing(); }, 30);
  }
  // The backend was given the engine's dispatcher, so it is disconnected while that engine still
  // exists.
  void TearDown() override {
    BackendManager::Disconnect();
    h.reset();
  }
  // Types the message, presses Send and steps until the form is no longer sending. The contact
  // form must already be open. The result may be null, so callers check it before they read the
  // box.
  PanelBoxNotification* SendAndWait(const std::string& message) {
    PanelContatoGame* form = PanelContatoGame::Current();
    form->inputText->SetTextWithoutNotify(message);
    EXPECT_TRUE(h->Press("PanelContatoGame/background/Panel/Send"));
    // The virtual clock waits for the answer on its way, as a window's frames would.
    LoginRun::StepUntil(h->engine(), [&] { return !form->sending(); }, 30, 1.0 / 60);
    h->Step();
    return form->panelBoxNotification.get();
  }
  // Returns the array by value, so it outlives the temporary answer it is taken from.
  json::array Messages() { return services.Operator("GET", "/v1/operator/support-messages").at("messages").as_array(); }

  // Declared before the harness, and so destroyed after it: the server outlasts the game that
  // talks to it.
  LocalServices services;
  std::unique_ptr<ScreenHarness> h;
};

TEST_F(MatchContact, TheMessageReachesTheOperatorWithThePlayersName) {
  // This nickname has to come back as the login field of the stored message.
  Prefs::SetNickname("Zé da Esquina");
  ASSERT_TRUE(h->Press("btnContato"));
  ASSERT_NE(PanelContatoGame::Current(), nullptr);
  ASSERT_TRUE(h->IsShown("PanelContatoGame"));
  EXPECT_FALSE(h->Screenshot("match-contact-form.png").empty());

  // An empty message sends nothing.
  ASSERT_TRUE(h->Press("PanelContatoGame/background/Panel/Send"));
  h->StepSeconds(1);
  // No box at all, neither a success nor an error: the empty text is stopped before anything is
  // posted.
  EXPECT_EQ(h->FindComponent<PanelBoxNotification>(), nullptr);

  PanelBoxNotification* box = SendAndWait("As cartas travaram na terceira rodada.");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->txtHead->text, "Contato");
  EXPECT_EQ(box->txtDesc->text,
            "Mensagem enviada com sucesso! em breve entraremos em contato pelo e-mail cadastrado.");
  EXPECT_TRUE(box->btnClose->gameObject()->activeSelf());
  EXPECT_FALSE(box->imgLoading->gameObject()->activeSelf());
  EXPECT_TRUE(PanelContatoGame::Current()->inputText->text().empty()) << "the field is cleared";
  EXPECT_FALSE(h->Screenshot("match-contact-sent.png").empty());

  json::array messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  const json::object& fields = messages[0].at("fields").as_object();
  EXPECT_EQ(fields.at("action"), "sendemail");
  EXPECT_EQ(fields.at("login"), "Zé da Esquina");
  EXPECT_EQ(fields.at("message"), "As cartas travaram na terceira rodada.");

  ASSERT_TRUE(h->Press(box->btnClose->gameObject()));
  ASSERT_TRUE(h->Press("PanelContatoGame/background/Panel/Close"));
  h->Step();
  EXPECT_EQ(PanelContatoGame::Current(), nullptr);
  EXPECT_EQ(h->FindComponent<PanelBoxNotification>(), nullptr);
}

TEST_F(MatchContact, AFailedPostSaysWhyInThePlayersLanguageAndKeepsTheForm) {
  LocalizationManager::SetRunLanguage(SystemLanguage::Spanish);
  ASSERT_TRUE(h->Press("btnContato"));
  // Stopped only once the form is open, so that the post itself is what fails.
  services.StopServer();
  PanelBoxNotification* box = SendAndWait("Oi");
  ASSERT_NE(box, nullptr);
  const std::string reason = ServiceErrorText::Of(cloud::ErrorCode::NetworkError);
  // The box keeps the untranslated sentence and the reason, joined by a line break. Translate then
  // has to turn both parts into Spanish, as the next check shows.
  EXPECT_EQ(box->txtDesc->text, "Erro ao enviar mensagem\n" + reason);
  EXPECT_EQ(LocalizationManager::Translate(box->txtDesc->text),
            "Error al enviar el mensaje\n" + LocalizationManager::GetLocalized(reason));
  EXPECT_NE(LocalizationManager::GetLocalized(reason), reason) << "the reason has its Spanish sentence";
  EXPECT_EQ(PanelContatoGame::Current()->inputText->text(), "Oi") << "nothing typed is lost";
  EXPECT_TRUE(box->btnClose->gameObject()->activeSelf());
  EXPECT_FALSE(h->Screenshot("match-contact-failed-es.png").empty());
  // The language is set for the whole run, so it is cleared for the tests that follow.
  LocalizationManager::SetRunLanguage(std::nullopt);
}

}  // namespace
}  // namespace truco
