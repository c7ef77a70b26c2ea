/*
 * Checks which server addresses are accepted, which of several sources wins, and how the room
 * service's address follows from the chosen one. An address set by the program comes first, then
 * the TRUCO_BACKEND_URL variable, then the built-in default. The set address and the variable are
 * both process-wide, so the fixture clears them around each test.
 */
#include "game/state/ServiceAddress.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace truco {
namespace {

class ServiceAddressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServiceAddress::Clear();
    unsetenv("TRUCO_BACKEND_URL");
  }
  // The same reset runs afterwards, so neither an address nor the variable reaches the next test.
  void TearDown() override { SetUp(); }
};

TEST_F(ServiceAddressTest, OnlyPlainHttpAddressesAreTaken) {
  struct Case {
    const char* url;
    bool valid;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080", true},
      {"http://127.0.0.1:8080/", true},
      {"https://cartas.example.com", true},
      {"http://localhost:1", true},
      {"http://game-1.example:65535", true},
      {"", false},
      {"127.0.0.1:8080", false},             // no scheme
      {"ftp://127.0.0.1:21", false},
      {"http://", false},
      {"http://:8080", false},               // no host
      {"http://host:0", false},
      {"http://host:65536", false},
      {"http://host:80a", false},
      {"http://host:", false},
      {"http://host/path", false},           // the services sit at the root
      {"http://user@host:80", false},
      {"http://host:80?x=1", false},
      {"http://ho st:80", false},
      {"http://host:80\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ServiceAddress::IsValid(c.url), c.valid) << c.url;
    // Clearing first makes IsSet answer for this case alone, as a refused address would leave the
    // previous one in place.
    ServiceAddress::Clear();
    EXPECT_EQ(ServiceAddress::Set(c.url), c.valid) << c.url;
    EXPECT_EQ(ServiceAddress::IsSet(), c.valid) << c.url;
  }
}

TEST_F(ServiceAddressTest, TheNamedServerWinsOverTheEnvironmentAndTheDefault) {
  EXPECT_EQ(ServiceAddress::Get(), ServiceAddress::kDefault);
  setenv("TRUCO_BACKEND_URL", "not an address", 1);
  // A variable that isn't a valid address is passed over, and the default stays in use.
  EXPECT_EQ(ServiceAddress::Get(), ServiceAddress::kDefault);
  setenv("TRUCO_BACKEND_URL", "http://10.0.0.2:9000", 1);
  EXPECT_EQ(ServiceAddress::Get(), "http://10.0.0.2:9000");
  // IsSet tells only of an address given through Set. One taken from the environment doesn't
  // count.
  EXPECT_FALSE(ServiceAddress::IsSet());

  ASSERT_TRUE(ServiceAddress::Set("http://192.168.0.7:8080/"));
  // The final slash is dropped on storing, so that paths can be appended without doubling it.
  EXPECT_EQ(ServiceAddress::Get(), "http://192.168.0.7:8080");
  // A refused address keeps the one set before.
  EXPECT_FALSE(ServiceAddress::Set("http://evil host"));
  EXPECT_EQ(ServiceAddress::Get(), "http://192.168.0.7:8080");
}

TEST_F(ServiceAddressTest, TheRoomServiceSharesTheAddress) {
  ASSERT_TRUE(ServiceAddress::Set("http://127.0.0.1:8080"));
  // The room address keeps host and port and swaps the scheme: http becomes ws, and https becomes
  // wss.
  EXPECT_EQ(ServiceAddress::RoomsUrl(), "ws://127.0.0.1:8080/rooms");
  ASSERT_TRUE(ServiceAddress::Set("https://cartas.example.com/"));
  EXPECT_EQ(ServiceAddress::RoomsUrl(), "wss://cartas.example.com/rooms");
}

}  // namespace
}  // namespace truco
