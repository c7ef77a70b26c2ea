/*
 * Drives an identity provider by handing requests straight to its handler, so no socket is opened.
 * The fixture gives each test an empty directory, a fixed secret and a clock that moves only when
 * the test moves it. Requests go through Call, and sign-ins through Authorize, which builds on it.
 * The first test checks the issued credentials with the verifier class the backend uses. Others
 * build a second provider on the same directory to see what was kept on disk.
 */
#include "platform/social/IdentityProvider.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>

#include "platform/cloud/server/SignedTokenVerifier.h"

namespace social {
namespace {
namespace json = boost::json;

constexpr const char* kSecret = "provider-test-secret";
// Milliseconds, like the steps later added to the clock; a fixed start keeps expiry checks
// independent of the real time.
constexpr std::int64_t kNow = 1'800'000'000'000;

class IdentityProviderTest : public ::testing::Test {
 protected:
  // The directory is emptied before use as well as after, because accounts left by an aborted run
  // would count towards the limit of three and upset the tests.
  void SetUp() override {
    const char* tmp = std::getenv("TRUCO_TEST_TMP");
    dir_ = (std::filesystem::path(tmp ? tmp : "/tmp") / "identity-provider-test").string();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    provider_ = Make();
  }
  void TearDown() override {
    provider_.reset();
    std::filesystem::remove_all(dir_);
  }

  // Does not call Load, so a test that wants the accounts on disk calls it itself. The clock
  // lambda reads now_ through the fixture at each call, so a later change to now_ reaches
  // providers already built.
  std::unique_ptr<IdentityProvider> Make() {
    IdentityProviderOptions o;
    o.secret = kSecret;
    o.dataDir = dir_;
    // Only a prefix for picture links; the tests compare it or cut it off and never connect to it.
    o.publicUrl = "http://127.0.0.1:9";
    o.maxAccountsPerProvider = 3;
    o.nowMs = [this] { return now_; };
    return std::make_unique<IdentityProvider>(o);
  }

  // The query travels in its own field, not after a question mark in the target. The sender
  // defaults to loopback because other machines are refused, and an empty bearer sends no
  // authorization header at all.
  net::HttpResponse Call(const std::string& method, const std::string& target, const std::string& body = "",
                         const std::string& query = "", const std::string& bearer = "",
                         const std::string& from = "127.0.0.1") {
    net::HttpRequest r;
    r.method = method;
    r.target = target;
    r.query = query;
    r.body = body;
    r.remoteAddress = from;
    if (!bearer.empty()) r.headers["authorization"] = "Bearer " + bearer;
    return provider_->Handle(r);
  }
  // The body is parsed whatever the status, so refusals must be JSON objects too; anything else
  // throws and fails the test.
  json::object Authorize(const std::string& provider, const std::string& name, bool create, int* status = nullptr) {
    net::HttpResponse r = Call("POST", "/idp/v1/authorize",
                               json::serialize(json::object{{"provider", provider}, {"name", name}, {"create", create}}));
    if (status) *status = r.status;
    return json::parse(r.body).as_object();
  }

  std::string dir_;
  std::int64_t now_ = kNow;
  std::unique_ptr<IdentityProvider> provider_;
};

TEST_F(IdentityProviderTest, CredentialsAreWhatTheBackendVerifiesForTheirKindOnly) {
  // Same secret and same clock as the provider, so a refusal below comes from the kind or the age
  // of the credential.
  cloud::SignedTokenVerifier verifier(kSecret, [this] { return now_; });
  const json::object fb = Authorize("facebook", "Ana Souza", true);
  const json::object gp = Authorize("google", "Ana Souza", true);
  std::string error;
  auto who = verifier.Verify(cloud::IdentityKind::Facebook, std::string(fb.at("accessToken").as_string()), &error);
  ASSERT_TRUE(who) << error;
  EXPECT_EQ(who->name, "Ana Souza");
  // The subject is derived from the name without regard to case: "Ana Souza" signed in, and "ana
  // souza" gives the same subject.
  EXPECT_EQ(who->subject, IdentityProvider::SubjectFor("facebook", "ana souza"));
  EXPECT_EQ(who->pictureUrl, "http://127.0.0.1:9/idp/v1/pictures/" + who->subject + ".png");
  auto google = verifier.Verify(cloud::IdentityKind::Google, std::string(gp.at("serverAuthCode").as_string()), &error);
  ASSERT_TRUE(google) << error;
  // One name at two providers is two people.
  EXPECT_NE(google->subject, who->subject);
  EXPECT_FALSE(verifier.Verify(cloud::IdentityKind::Google, std::string(fb.at("accessToken").as_string()), &error));
  // A code is good for minutes, a token for days.
  now_ += 3600 * 1000;
  // One hour on, 3,600,000 ms, the code has expired while the token issued beside it still passes.
  EXPECT_FALSE(verifier.Verify(cloud::IdentityKind::Google, std::string(gp.at("serverAuthCode").as_string()), &error));
  EXPECT_TRUE(verifier.Verify(cloud::IdentityKind::Facebook, std::string(fb.at("accessToken").as_string()), &error));
  // The token was accepted on the line before at this same time, so only the differing secret can
  // explain the refusal.
  cloud::SignedTokenVerifier other("another-secret", [this] { return now_; });
  EXPECT_FALSE(other.Verify(cloud::IdentityKind::Facebook, std::string(fb.at("accessToken").as_string()), &error));
}

TEST_F(IdentityProviderTest, AccountsArePickedOrCreatedWithinTheirLimits) {
  int status = 0;
  Authorize("facebook", "Bruno", false, &status);
  EXPECT_EQ(status, 404) << "no account is made unless asked";
  Authorize("facebook", "Bruno", true, &status);
  EXPECT_EQ(status, 200);
  Authorize("facebook", "BRUNO", false, &status);
  EXPECT_EQ(status, 200) << "names are found whatever their case";
  // In turn: empty, two letters, markup characters, a double space, a leading space, and 34
  // characters. None may take up a place, or the count below would reach the limit too early.
  for (const char* bad : {"", "Al", "<script>", "Ana  Maria", " Ana", "Ana Maria Fernandes da Silva Costa"}) {
    Authorize("facebook", bad, true, &status);
    EXPECT_EQ(status, 400) << bad;
  }
  Authorize("facebook", "Carla", true, &status);
  Authorize("facebook", "Davi", true, &status);
  EXPECT_EQ(status, 200);
  // Bruno, Carla and Davi fill the three places, so the fourth name is refused with 409.
  Authorize("facebook", "Edu", true, &status);
  EXPECT_EQ(status, 409) << "the provider holds at most its limit";
  // Accounts belong to one provider: the Bruno made at facebook is unknown at google.
  Authorize("google", "Bruno", false, &status);
  EXPECT_EQ(status, 404);

  net::HttpResponse list = Call("GET", "/idp/v1/accounts", "", "provider=facebook");
  const json::object o = json::parse(list.body).as_object();
  EXPECT_EQ(o.at("issuer").as_string(), IdentityProvider::kName);
  EXPECT_EQ(o.at("accounts").as_array().size(), 3u);

  // Kept across a restart of the server.
  provider_ = Make();
  std::string error;
  ASSERT_TRUE(provider_->Load(&error)) << error;
  // With create false, a 200 can only come from an account that Load read back.
  Authorize("facebook", "Carla", false, &status);
  EXPECT_EQ(status, 200);
}

TEST_F(IdentityProviderTest, ProfileAnswersOnlyALiveTokenAndPicturesArePng) {
  const json::object fb = Authorize("facebook", "Ana", true);
  const std::string token(fb.at("accessToken").as_string());
  net::HttpResponse me = Call("GET", "/idp/v1/me", "", "fields=name,picture.height(128)", token);
  ASSERT_EQ(me.status, 200) << me.body;
  const json::object profile = json::parse(me.body).as_object();
  EXPECT_EQ(profile.at("name").as_string(), "Ana");
  const std::string url(profile.at("picture").at("data").at("url").as_string());
  // Cuts the public address off the link, leaving the path that Call expects as its target.
  const std::string path = url.substr(std::string("http://127.0.0.1:9").size());
  net::HttpResponse picture = Call("GET", path);
  ASSERT_EQ(picture.status, 200);
  EXPECT_EQ(picture.contentType, "image/png");
  // A PNG file starts with one non-text byte followed by these three letters, hence the offset of
  // 1.
  EXPECT_EQ(picture.body.substr(1, 3), "PNG");
  EXPECT_EQ(Call("GET", "/idp/v1/pictures/nobody.png").status, 404);

  EXPECT_EQ(Call("GET", "/idp/v1/me", "", "", token + "x").status, 401);
  const json::object gp = Authorize("google", "Ana", true);
  EXPECT_EQ(Call("GET", "/idp/v1/me", "", "", std::string(gp.at("serverAuthCode").as_string())).status, 401)
      << "a Google code is no Facebook token";
  // Eight days later the token that answered 200 above is refused, which bounds its life from the
  // other side than the one-hour check does.
  now_ += 8LL * 24 * 3600 * 1000;
  EXPECT_EQ(Call("GET", "/idp/v1/me", "", "", token).status, 401);
}

TEST_F(IdentityProviderTest, AnswersNoOneBeyondThisMachine) {
  EXPECT_EQ(Call("GET", "/idp/v1/accounts", "", "provider=facebook", "", "10.0.0.7").status, 403);
  EXPECT_EQ(Call("GET", "/idp/v1/accounts", "", "provider=facebook", "", "::1").status, 200);
}

TEST_F(IdentityProviderTest, ADamagedAccountsFileIsReportedNotReplaced) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // Load opens the file.
  std::ofstream(std::filesystem::path(dir_) / IdentityProvider::kAccountsFile) << "{not json";
  std::string error;
  EXPECT_FALSE(Make()->Load(&error));
  EXPECT_NE(error.find("damaged"), std::string::npos);
}

}  // namespace
}  // namespace social
