// The lobby's road against a real truco-server on a loopback port, with a
// headless client (the same program a person runs) at the other seat.
#include "game/screens/online/OnlineLobby.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/backend/BackendManager.h"
#include "game/match/rules/MatchConfig.h"
#include "game/online/OnlineGameController.h"
#include "game/online/OnlineManager.h"
#include "game/online/PlayerBehaviourOnline.h"
#include "game/screens/MessageManager.h"
#include "game/screens/YesNoMenu.h"
#include "game/screens/online/ContinueOnlineButton.h"
#include "game/screens/online/OnlineSession.h"
#include "game/state/Prefs.h"
#include "game/state/ServiceAddress.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "tests/e2e/ServerProcess.h"
#include "tests/harness/ScreenHarness.h"

namespace truco {
namespace {

using Step = OnlineGameController::Step;
namespace fs = std::filesystem;

// A headless client of the game, its last line kept.
class HeadlessClient {
 public:
  HeadlessClient(const std::vector<std::string>& args, const std::string& out) : out_(out) {
    pid_ = fork();
    if (pid_ == 0) {
      std::FILE* f = std::fopen(out.c_str(), "w");
      if (f) dup2(fileno(f), STDOUT_FILENO);
      std::vector<char*> argv{const_cast<char*>(TRUCO_CLIENT_PROGRAM)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(TRUCO_CLIENT_PROGRAM, argv.data());
      _exit(127);
    }
  }
  ~HeadlessClient() { Wait(); }
  int Wait() {
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
    }
    return code_;
  }
  std::string LastLine() const {
    std::ifstream in(out_);
    std::string line, last;
    while (std::getline(in, line))
      if (!line.empty()) last = line;
    return last;
  }

 private:
  std::string out_;
  int pid_ = -1, code_ = -1;
};

std::string Field(const std::string& line, const std::string& name) {
  const size_t at = line.find(name + "=");
  if (at == std::string::npos) return {};
  const size_t from = at + name.size() + 1;
  return line.substr(from, line.find(' ', from) - from);
}

class OnlineLobbyRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TRUCO_TEST_TMP");
    dir_ = (fs::path(tmp ? tmp : "/tmp") / ("online-lobby-" + std::to_string(::getpid()))).string();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string log;
    ASSERT_TRUE(server_.Start(TRUCO_SERVER_PROGRAM, {"--no-client-grants", "--port", "0", "--data-dir", dir_ + "/server"}, &log))
        << log;
    url_ = "http://127.0.0.1:" + std::to_string(server_.port());
    UseServer(url_);
  }
  void TearDown() override {
    if (h_) {
      OnlineSession::Close();
      h_->Step(2);
      BackendManager::Disconnect();
      h_.reset();
    }
    OnlineGameController::testNoFunds = false;
    OnlineSession::realClock = nullptr;
    ServiceAddress::Clear();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void UseServer(const std::string& url) {
    ASSERT_TRUE(ServiceAddress::Set(url));
    ScreenHarnessOptions o;
    o.storeDirectory = dir_ + "/device";
    fs::create_directories(o.storeDirectory);
    h_ = std::make_unique<ScreenHarness>(o);
    BackendManager::Connect(url, h_->engine().dispatcher());
  }
  // Frames on the real clock sped up `scale` times (a headless peer runs on
  // the same), until `done` or `realLimit` seconds.
  bool RunUntil(const std::function<bool()>& done, double realLimit = 60, double scale = 20) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    while (!done()) {
      const auto now = Clock::now();
      if (std::chrono::duration<double>(now - start).count() > realLimit) return false;
      h_->engine().dispatcher().WaitForPost(std::chrono::milliseconds(2));
      const double dt = std::chrono::duration<double>(Clock::now() - last).count() * scale;
      last = Clock::now();
      h_->engine().Step(std::clamp(dt, 1e-4, 0.25));
    }
    return true;
  }
  OnlineGameController* Road() {
    OnlineSession* s = OnlineSession::Current();
    return s ? s->controller() : nullptr;
  }
  bool At(Step step) { return Road() && Road()->step() == step; }
  bool Browsing() { return Road() && Road()->Browsing(); }
  // The menu's continue button (the sign-in layer over the menu takes the touches here).
  void PressContinue() {
    auto* button = h_->FindComponent<ContinueOnlineButton>();
    ASSERT_NE(button, nullptr);
    button->OnButtonContinueOnline();
  }
  std::string MessageText() {
    MessageManager* m = MessageManager::instance();
    return m && m->title ? m->title->text : std::string();
  }

  e2e::ServerProcess server_;
  std::string dir_, url_;
  std::unique_ptr<ScreenHarness> h_;
};

TEST_F(OnlineLobbyRoad, JoinsAListedTableWaitsPlaysAndComesBackToTheLobby) {
  HeadlessClient peer({"--headless", "--online", "--autoplay", "--server", url_, "--data-dir", dir_ + "/peer",
                       "--no-log-file", "--room", "lobbytest", "--players", "1", "--best-of", "1", "--seed", "3",
                       // Slow enough that its waiting room's bot (20 s of its clock) comes after us.
                       "--time-scale", "5"},
                      dir_ + "/peer.out");
  h_->Load("OnlineLobby");
  h_->Step();
  EXPECT_TRUE(h_->IsShown("LobbyCanvas/Connecting"));
  const std::string row = "LobbyCanvas/Rooms/Viewport/Content/lobbytest/";
  // Listed once its creator sat down.
  ASSERT_TRUE(RunUntil([&] { return Browsing() && h_->Find(row + "Players") && h_->TextOf(row + "Players") == "1/2"; }))
      << (Road() ? Road()->error() : "no road");
  EXPECT_FALSE(h_->IsShown("LobbyCanvas/Connecting"));
  EXPECT_EQ(h_->TextOf(row + "Players"), "1/2");
  EXPECT_EQ(h_->TextOf(row + "Stake"), "100 moedas");
  ASSERT_TRUE(h_->Press("LobbyCanvas/Rooms/Viewport/Content/lobbytest"));
  ASSERT_TRUE(h_->Press("LobbyCanvas/Rooms/Viewport/Content/lobbytest"));  // the second click joins
  ASSERT_TRUE(RunUntil([&] { return h_->IsShown("LobbyCanvas/WaitingRoom"); })) << MessageText();
  ASSERT_TRUE(RunUntil([&] { return At(Step::Done) || At(Step::Failed); }, 120)) << Road()->connectingText();
  ASSERT_TRUE(At(Step::Done)) << Road()->error();
  h_->Step();
  ASSERT_TRUE(h_->IsShown("LobbyCanvas/EndPanel"));
  const std::string title = h_->TextOf("LobbyCanvas/EndPanel/Box/Title");
  EXPECT_TRUE(title == "Você venceu!" || title == "Você perdeu!") << title;
  EXPECT_EQ(h_->TextOf("LobbyCanvas/EndPanel/Box/Pot"), "Pote: 200 moedas");

  ASSERT_EQ(peer.Wait(), 0) << peer.LastLine();
  const std::string line = Road()->Line();
  EXPECT_EQ(Field(line, "match_digest"), Field(peer.LastLine(), "match_digest"));
  EXPECT_NE(Field(line, "result"), Field(peer.LastLine(), "result"));
  EXPECT_EQ(Road()->coinsBefore(), 1000);
  EXPECT_EQ(Road()->coinsAfter(), title == "Você venceu!" ? 1100 : 900);

  ASSERT_TRUE(h_->Press("LobbyCanvas/EndPanel/Box/Lobby"));
  ASSERT_TRUE(RunUntil([&] { return Browsing(); }));
  EXPECT_FALSE(h_->IsShown("LobbyCanvas/EndPanel"));
}

TEST_F(OnlineLobbyRoad, AQuickGameWithNobodyWaitingMakesATableThatBotsFill) {
  h_->Load("OnlineLobby");
  ASSERT_TRUE(RunUntil([&] { return Browsing(); })) << Road()->error();
  ASSERT_TRUE(h_->Press("LobbyCanvas/Bottom/Quick"));
  ASSERT_TRUE(h_->IsShown("LobbyCanvas/CreateTable"));
  ASSERT_TRUE(h_->Press("LobbyCanvas/CreateTable/Box/Modalidade/Option3"));
  ASSERT_TRUE(h_->Press("LobbyCanvas/CreateTable/Box/Confirm"));
  ASSERT_TRUE(RunUntil([&] { return At(Step::Waiting); }));
  OnlineManager& m = *OnlineSession::Current()->manager();
  EXPECT_EQ(m.MaxPlayers(), 4);
  EXPECT_TRUE(h_->IsShown("LobbyCanvas/WaitingRoom"));
  // Alone at the table: a bot 20 s after the panel opened, then at 30 s and about 36.7 s.
  const double opened = engine::Time::time();
  ASSERT_TRUE(RunUntil([&] { return m.SeatCount() == 2; }, 30, 50));
  EXPECT_NEAR(engine::Time::time() - opened, 20, 1);
  ASSERT_TRUE(RunUntil([&] { return m.SeatCount() == 4; }, 30, 50));
  EXPECT_NEAR(engine::Time::time() - opened, 36.7, 1);
  // The bots pose as people with names.
  for (int k = 0; k < 2; ++k)
    EXPECT_NE(h_->TextOf("LobbyCanvas/WaitingRoom/Box/Team2/Slot" + std::to_string(k) + "/Nickname"), "...");
  ASSERT_TRUE(RunUntil([&] { return At(Step::Done) || At(Step::Failed); }, 120, 200));
  ASSERT_TRUE(At(Step::Done)) << Road()->error();
  // A person alone against bots: the pot is twice the stake, from the house.
  EXPECT_EQ(Road()->pot(), 200);
}

// A person who sits down just as the last bot comes makes one seat too many:
// the newest bot gives its place and the match starts.
TEST_F(OnlineLobbyRoad, OneSeatTooManyInTheWaitingRoomCostsABotItsPlace) {
  h_->Load("OnlineLobby");
  ASSERT_TRUE(RunUntil([&] { return Browsing(); })) << Road()->error();
  MatchConfig config;
  config.qntPlayers = 1;
  ASSERT_TRUE(Road()->CreateTable(config)) << Road()->refusal();
  ASSERT_TRUE(RunUntil([&] { return At(Step::Waiting) && OnlineSession::Current()->manager()->localPlayerBehaviourOnline(); }));
  OnlineManager& m = *OnlineSession::Current()->manager();
  for (const char* name : {"Ruan Almeida", "Lorena Santos"}) {
    SeatIdentity bot;
    bot.bot = true;
    bot.nicknameBot = name;
    ASSERT_NE(m.GenerateOnlinePlayer(bot), 0);
  }
  ASSERT_TRUE(RunUntil([&] { return m.SeatCount() == 3 || !At(Step::Waiting); }, 10));
  ASSERT_TRUE(RunUntil([&] { return At(Step::Playing) || Road()->over(); }, 30)) << Road()->connectingText();
  EXPECT_TRUE(At(Step::Playing)) << Road()->error();
  EXPECT_EQ(m.SeatCount(), 2);
}

TEST_F(OnlineLobbyRoad, RefusalsAreSaidInWordsAndLeaveThePlayerInTheLobby) {
  h_->Load("OnlineLobby");
  ASSERT_TRUE(RunUntil([&] { return Browsing(); })) << Road()->error();
  OnlineManager& m = *OnlineSession::Current()->manager();

  // A stake the balance does not cover: the not-enough-coins panel, nothing sent.
  OnlineGameController::testNoFunds = true;
  ASSERT_TRUE(h_->Press("LobbyCanvas/Bottom/Create"));
  ASSERT_TRUE(h_->Press("LobbyCanvas/CreateTable/Box/Rodadas/Option2"));
  ASSERT_TRUE(h_->Press("LobbyCanvas/CreateTable/Box/Confirm"));
  h_->Step();
  EXPECT_TRUE(YesNoMenu::IsShowing());
  EXPECT_EQ(Road()->refusedStake(), 300);
  EXPECT_TRUE(Browsing());
  EXPECT_FALSE(m.client().InRoom());
  ASSERT_TRUE(h_->Press("YesNoMenu/background/Panel/No"));
  OnlineGameController::testNoFunds = false;
  ASSERT_TRUE(RunUntil([&] { return !h_->IsShown("YesNoMenu/background"); }, 5));
  EXPECT_TRUE(h_->IsShown("LobbyCanvas/CreateTable"));  // another best-of may do
  ASSERT_TRUE(h_->Press("LobbyCanvas/CreateTable/Box/Close"));

  // A table that went away while it was listed.
  rooms::RoomInfo ghost;
  ghost.name = "ghost";
  ghost.maxPlayers = 2;
  ghost.customProperties = {{online::kPlayer, std::string("Fantasma")}, {online::kMelhorDe, 1}};
  OnlineLobby::instance()->OnRoomListUpdate({ghost});
  h_->Step();
  ASSERT_TRUE(h_->IsShown("LobbyCanvas/Rooms/Viewport/Content/ghost"));
  ASSERT_TRUE(h_->Press("LobbyCanvas/Rooms/Viewport/Content/ghost"));
  ASSERT_TRUE(h_->Press("LobbyCanvas/Bottom/Join"));
  h_->Step();
  EXPECT_TRUE(MessageManager::IsShowing());
  EXPECT_EQ(MessageText(), "Esta mesa não existe mais.");
  EXPECT_TRUE(Browsing());
  ASSERT_TRUE(h_->Press(MessageManager::instance()->continueButton->gameObject()));
  ASSERT_TRUE(RunUntil([&] { return !MessageManager::instance()->popup->activeInHierarchy(); }, 5));

  // Cancelling while the table is being made: back in the lobby, no table kept.
  ASSERT_TRUE(h_->Press("LobbyCanvas/Bottom/Create"));
  ASSERT_TRUE(h_->Press("LobbyCanvas/CreateTable/Box/Rodadas/Option1"));
  ASSERT_TRUE(h_->Press("LobbyCanvas/CreateTable/Box/Confirm"));
  ASSERT_TRUE(At(Step::Joining));
  OnlineLobby::instance()->Update();  // the panel follows before any answer is handled
  ASSERT_TRUE(h_->IsShown("LobbyCanvas/Connecting"));
  ASSERT_TRUE(h_->Press("LobbyCanvas/Connecting/Box/Cancel"));
  ASSERT_TRUE(RunUntil([&] { return Browsing() && !m.client().InRoom(); }));
  EXPECT_FALSE(MessageManager::IsShowing());

  // Leaving the waiting room: back in the lobby too.
  ASSERT_TRUE(h_->Press("LobbyCanvas/Bottom/Create"));
  ASSERT_TRUE(h_->Press("LobbyCanvas/CreateTable/Box/Confirm"));
  ASSERT_TRUE(RunUntil([&] { return h_->IsShown("LobbyCanvas/WaitingRoom"); }));
  ASSERT_TRUE(h_->Press("LobbyCanvas/WaitingRoom/Box/Leave"));
  ASSERT_TRUE(RunUntil([&] { return Browsing() && !m.client().InRoom(); }));
  EXPECT_FALSE(h_->IsShown("LobbyCanvas/WaitingRoom"));

  // The back button: the menu, the room service left.
  ASSERT_TRUE(h_->Press("LobbyCanvas/Top/Back"));
  ASSERT_TRUE(RunUntil([&] { return h_->ActiveScreen() == "GameMenu"; }, 20));
  EXPECT_EQ(OnlineSession::Current(), nullptr);
}

// A cut mid-match: the lost-connection screen says so; back in the menu the
// continue button takes the seat back through the lobby's connecting panel.
// A second cut later has a minute of its own, and the match ends as the
// other client's does.
TEST_F(OnlineLobbyRoad, ACutMatchShowsTheLostScreenAndTheMenusButtonTakesTheSeatBack) {
  // The real clock, which the minute to come back is counted on, moved on at will.
  double skipped = 0;
  OnlineSession::realClock = [&skipped] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() + skipped;
  };
  HeadlessClient peer({"--headless", "--online", "--autoplay", "--server", url_, "--data-dir", dir_ + "/peer",
                       "--no-log-file", "--room", "cuttest", "--players", "1", "--best-of", "1", "--seed", "5",
                       "--time-scale", "5"},
                      dir_ + "/peer.out");
  h_->Load("OnlineLobby");
  const std::string row = "LobbyCanvas/Rooms/Viewport/Content/cuttest";
  ASSERT_TRUE(RunUntil([&] { return Browsing() && h_->Find(row + "/Players") && h_->TextOf(row + "/Players") == "1/2"; }))
      << (Road() ? Road()->error() : "no road");
  ASSERT_TRUE(h_->Press(row));
  ASSERT_TRUE(h_->Press(row));
  ASSERT_TRUE(RunUntil([&] { return At(Step::Playing) || At(Step::Failed); }, 60)) << Road()->connectingText();
  ASSERT_TRUE(At(Step::Playing)) << Road()->error();

  const std::string button = "MenuCanvas/PanelOffline/ContinueOnline";
  for (int cut = 1; cut <= 2; ++cut) {
    SCOPED_TRACE("cut " + std::to_string(cut));
    OnlineSession::Current()->manager()->client().DropConnection();
    ASSERT_TRUE(RunUntil([&] { return h_->ActiveScreen() == "BadConnection"; }, 10));
    skipped += 40;  // two thirds of the minute from this loss
    h_->Step();
    EXPECT_EQ(h_->TextOf("BadConnectionCanvas/Panel/Description"), "A conexão com o servidor caiu.");
    EXPECT_EQ(h_->TextOf("BadConnectionCanvas/Panel/Hint"),
              "No menu, o botão Voltar à partida devolve o seu lugar por até um minuto.");
    ASSERT_TRUE(h_->Press("BadConnectionCanvas/Panel/BackToMenu"));
    ASSERT_TRUE(RunUntil([&] { return h_->ActiveScreen() == "GameMenu" && h_->IsShown(button); }, 20));
    EXPECT_EQ(h_->TextOf(button + "/Text").rfind("Voltar à partida (", 0), 0u) << h_->TextOf(button + "/Text");
    PressContinue();
    // What the lobby's connecting panel says until the table is back.
    EXPECT_EQ(Road()->connectingText(), "Relogando no Jogo...");
    ASSERT_TRUE(RunUntil([&] { return h_->ActiveScreen() == "OnlineLobby"; }, 20));
    ASSERT_TRUE(RunUntil([&] { return At(Step::Playing) || Road()->over(); }, 30)) << Road()->connectingText();
    ASSERT_TRUE(Road()->resynced()) << Road()->error();
    // The master has handed the seat back (the returner's proxy holds its
    // number) and the table plays on from the restored state.
    const std::string restored = Road()->table()->state().ToText();
    OnlineManager& m = *OnlineSession::Current()->manager();
    ASSERT_TRUE(RunUntil([&] {
      const PlayerBehaviourOnline* mine = m.localPlayerBehaviourOnline();
      return Road()->over() || (mine && mine->GetServerPos() == Road()->mySeat() &&
                                Road()->table()->state().ToText() != restored);
    }, 30));
  }
  ASSERT_TRUE(RunUntil([&] { return At(Step::Done) || At(Step::Failed); }, 120)) << Road()->connectingText();
  ASSERT_TRUE(At(Step::Done)) << Road()->error();
  EXPECT_TRUE(Road()->rejoined());
  h_->Step();
  EXPECT_TRUE(h_->IsShown("LobbyCanvas/EndPanel"));
  // Losing the connection with the end panel up changes nothing.
  OnlineSession::Current()->manager()->client().DropConnection();
  h_->StepSeconds(1);
  EXPECT_EQ(h_->ActiveScreen(), "OnlineLobby");
  EXPECT_TRUE(h_->IsShown("LobbyCanvas/EndPanel"));

  ASSERT_EQ(peer.Wait(), 0) << peer.LastLine();
  EXPECT_EQ(Field(Road()->Line(), "match_digest"), Field(peer.LastLine(), "match_digest"));
  EXPECT_EQ(Field(Road()->Line(), "rejoined"), "1");
}

// Back from a restart to a table the server no longer has: a dialog says
// so over the lobby, and the menu does not offer it again.
TEST_F(OnlineLobbyRoad, AContinueTheTableRefusesIsSaidInADialogAndNotOfferedAgain) {
  Prefs::SetGameRoom("gone-table");
  Prefs::SetGameStarted(true);
  Prefs::SetGameStartedTime();
  h_->Load("GameMenu");
  const std::string button = "MenuCanvas/PanelOffline/ContinueOnline";
  ASSERT_TRUE(RunUntil([&] { return h_->IsShown(button); }, 10));
  PressContinue();
  ASSERT_TRUE(RunUntil([&] { return MessageManager::IsShowing(); }, 30)) << (Road() ? Road()->connectingText() : "");
  EXPECT_EQ(MessageText(), "A mesa foi fechada.");
  EXPECT_EQ(h_->ActiveScreen(), "OnlineLobby");
  MessageManager::instance()->OnButtonContinue();
  ASSERT_TRUE(RunUntil([&] { return h_->ActiveScreen() == "GameMenu"; }, 20));
  h_->Step(2);
  EXPECT_FALSE(h_->IsShown(button));
}

TEST_F(OnlineLobbyRoad, AServerNobodyAnswersIsSaidAndLeadsBackToTheMenu) {
  BackendManager::Disconnect();
  h_.reset();
  ServiceAddress::Clear();
  UseServer("http://127.0.0.1:9");
  h_->Load("OnlineLobby");
  ASSERT_TRUE(RunUntil([&] { return At(Step::Failed); }, 30)) << Road()->connectingText();
  h_->Step();
  EXPECT_TRUE(MessageManager::IsShowing());
  EXPECT_FALSE(MessageText().empty());
  EXPECT_FALSE(h_->IsShown("LobbyCanvas/Connecting"));
  MessageManager::instance()->OnButtonContinue();
  ASSERT_TRUE(RunUntil([&] { return h_->ActiveScreen() == "GameMenu"; }, 20));
}

TEST_F(OnlineLobbyRoad, CancelWhileConnectingGoesBackToTheMenu) {
  h_->Load("OnlineLobby");
  h_->Step();
  ASSERT_TRUE(h_->IsShown("LobbyCanvas/Connecting"));
  ASSERT_TRUE(h_->Press("LobbyCanvas/Connecting/Box/Cancel"));
  ASSERT_TRUE(RunUntil([&] { return h_->ActiveScreen() == "GameMenu"; }, 20));
  EXPECT_EQ(OnlineSession::Current(), nullptr);
  EXPECT_FALSE(OnlineManager::IsOnline);
}

}  // namespace
}  // namespace truco
