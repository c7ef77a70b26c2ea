/*
 * Runs the Facebook and Google managers against a real HTTP server on loopback whose handler is an
 * identity provider. A log-in goes from a manager through the shared connection to the server, and
 * its callback arrives when the test pumps the dispatcher. The managers, the connection and the
 * account prompt are static, so the fixture resets them between tests and to imitate a restart.
 * What survives such a restart is the file social.json, and the tests count the prompt's questions
 * to tell whether a kept log-in was used.
 */
#include "platform/social/FacebookManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/core/Dispatcher.h"
#include "platform/engine/store/KeyValueStore.h"
#include "platform/net/HttpServer.h"
#include "platform/social/AccountPrompt.h"
#include "platform/social/GoogleManager.h"
#include "platform/social/IdentityProvider.h"
#include "platform/social/SocialConnection.h"
#include "tests/platform/engine/core/PumpUntil.h"

namespace social {
namespace {

// The two managers against a provider on a loopback port; answers drained
// here as the frame loop would.
class SocialManagers : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TRUCO_TEST_TMP");
    dir_ = (std::filesystem::path(tmp ? tmp : "/tmp") / "social-managers-test").string();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    IdentityProviderOptions o;
    o.secret = "managers-test-secret";
    provider_ = std::make_unique<IdentityProvider>(o);
    server_.SetRequestHandler([this](const net::HttpRequest& r) {
      ++requests_;
      return provider_->Handle(r);
    });
    std::string error;
    ASSERT_TRUE(server_.Start(&error)) << error;
    // The port is known only once the server has started, so the provider gets its public address
    // afterwards and the managers connect last.
    url_ = "http://127.0.0.1:" + std::to_string(server_.Port());
    provider_->SetPublicUrl(url_);
    Connect();
  }
  // The static hooks and managers outlive the fixture, and an installed prompt captures it, so
  // each is cleared here before the next test starts.
  void TearDown() override {
    SocialConnection::Disconnect();
    AccountPrompt::Install(nullptr);
    FacebookManager::storedModeIsFacebook = nullptr;
    FacebookManager::Reset();
    GoogleManager::Reset();
    server_.Stop();
    std::filesystem::remove_all(dir_);
  }
  // A start of the program on the same device.
  void Connect() {
    // Resetting both managers drops what they hold in memory while social.json stays, so a log-in
    // that still works without a question came from the file.
    FacebookManager::Reset();
    GoogleManager::Reset();
    SocialConnection::Connect(url_, dispatcher_, dir_ + "/social.json");
  }
  // Answers the provider's question with `name`, counting the questions.
  void AnswerWith(const std::string& name) {
    // The name is captured by copy because the handler stays installed after this call returns.
    // The answer is given at once, inside the question, and its true lets a name without an
    // account sign in.
    AccountPrompt::Install([this, name](const AccountQuestion& q, AccountPrompt::Answer answer) {
      ++questions_;
      lastQuestion_ = q;
      answer(AccountChoice{name, true});
    });
  }
  template <class F>
  bool PumpUntil(F done) {
    // The qualified name is needed: a plain PumpUntil here would find this member and not the
    // helper.
    return engine::testing::PumpUntil(dispatcher_, done);
  }
  // Runs a log-in to its end; the error text, empty on success.
  std::string FacebookLogIn() {
    bool done = false;
    std::string error;
    FacebookManager::Init([] {});
    // Both outcomes set done, so a refused log-in ends the pumping as well; the failure path
    // stores its text first.
    FacebookManager::LogIn([&] { done = true; }, [&](const std::string& e) { error = e, done = true; });
    EXPECT_TRUE(PumpUntil([&] { return done; }));
    return error;
  }

  std::string dir_, url_;
  engine::Dispatcher dispatcher_;
  // Declared before server_ and therefore destroyed after it, since the server's handler calls
  // into the provider.
  std::unique_ptr<IdentityProvider> provider_;
  net::HttpServer server_;
  std::atomic<int> requests_{0};
  int questions_ = 0;
  AccountQuestion lastQuestion_;
};

TEST_F(SocialManagers, FacebookAsksOnceThenSignsInExpressOnLaterStarts) {
  AnswerWith("Ana Souza");
  FacebookManager::storedModeIsFacebook = [] { return true; };
  EXPECT_EQ(FacebookLogIn(), "");
  EXPECT_EQ(questions_, 1);
  EXPECT_EQ(lastQuestion_.issuer, IdentityProvider::kName);
  EXPECT_TRUE(FacebookManager::IsLoggedIn());

  bool fetched = false;
  FacebookManager::RetrieveData([&](const UserData&) { fetched = true; }, [](const std::string& e) { FAIL() << e; });
  ASSERT_TRUE(PumpUntil([&] { return fetched; }));
  EXPECT_EQ(FacebookManager::userData.nickname, "Ana Souza");
  // rfind with position 0 tries only the start of the string, so this is a prefix test.
  EXPECT_EQ(FacebookManager::userData.url.rfind(url_ + "/idp/v1/pictures/fb", 0), 0u);

  Connect();
  EXPECT_EQ(FacebookLogIn(), "");
  EXPECT_EQ(questions_, 1) << "the kept token answered, nobody was asked";

  // Not the stored mode: the prompt path, which finds the log-in held.
  FacebookManager::storedModeIsFacebook = [] { return false; };
  EXPECT_EQ(FacebookLogIn(), "");
  EXPECT_EQ(questions_, 1);

  FacebookManager::LogOut();
  EXPECT_FALSE(FacebookManager::IsLoggedIn());
  // Back to the stored mode that signed in without a question earlier, so the second question is
  // due to the log-out alone.
  FacebookManager::storedModeIsFacebook = [] { return true; };
  EXPECT_EQ(FacebookLogIn(), "");
  EXPECT_EQ(questions_, 2) << "after a log-out the person is asked again";
}

TEST_F(SocialManagers, NoSuccessWithoutAnExchange) {
  // Nobody to ask: the log-in fails in words, and the provider was asked for its list only.
  EXPECT_EQ(FacebookLogIn(), AccountPrompt::kNoOneToAsk);
  // An empty choice stands for a person who closed the question, and gives a different text from
  // having no prompt installed.
  AccountPrompt::Install([](const AccountQuestion&, AccountPrompt::Answer answer) { answer(std::nullopt); });
  EXPECT_EQ(FacebookLogIn(), AccountPrompt::kCancelled);
  EXPECT_FALSE(FacebookManager::IsLoggedIn());
  // No provider at the address: a network failure, and no token kept.
  AnswerWith("Ana");
  // Connects directly because the fixture's Connect would use the address of the running server.
  SocialConnection::Connect("http://127.0.0.1:1", dispatcher_, dir_ + "/social.json");
  FacebookManager::Reset();
  EXPECT_EQ(FacebookLogIn(), "Could not reach the identity provider");
  EXPECT_FALSE(FacebookManager::IsLoggedIn());
}

TEST_F(SocialManagers, GoogleSignsInSilentlyWithTheAccountSignedInLast) {
  AnswerWith("Bia");
  bool done = false;
  // Initialize comes before the log-in on every start; after the log-out below it is not repeated.
  GoogleManager::Initialize();
  GoogleManager::LoginGoogle([&] { done = true; }, [](const std::string& e) { FAIL() << e; });
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  const std::string first = GoogleManager::GetServerAuthCode();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(GoogleManager::userData.nickname, "Bia");
  EXPECT_EQ(questions_, 1);

  Connect();
  GoogleManager::Initialize();
  // Without this the pump would stop at once on the result of the first log-in.
  done = false;
  GoogleManager::LoginGoogle([&] { done = true; }, [](const std::string& e) { FAIL() << e; });
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  // Still one question after the restart, so the account was taken from what the first sign-in
  // left behind.
  EXPECT_EQ(questions_, 1);
  EXPECT_NE(GoogleManager::GetServerAuthCode(), first) << "each sign-in brings a code of its own";

  GoogleManager::LogOut();
  EXPECT_FALSE(GoogleManager::IsLogged());
  done = false;
  GoogleManager::LoginGoogle([&] { done = true; }, [](const std::string& e) { FAIL() << e; });
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  // Logging out forgets that account, and the third log-in has to ask again.
  EXPECT_EQ(questions_, 2);
}

}  // namespace
}  // namespace social
