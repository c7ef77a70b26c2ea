#include "platform/engine/core/Dispatcher.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/platform/engine/core/PumpUntil.h"

namespace engine {
namespace {

TEST(Dispatcher, WaitForPostWakesOnAPostFromAnotherThread) {
  Dispatcher dispatcher;
  EXPECT_FALSE(dispatcher.WaitForPost(std::chrono::milliseconds(0)));
  int ran = 0;
  std::thread poster([&] { dispatcher.Post([&] { ++ran; }); });
  EXPECT_TRUE(dispatcher.WaitForPost(testing::kHangGuard));
  poster.join();
  EXPECT_EQ(ran, 0);  // waiting runs nothing; the drain does
  EXPECT_EQ(dispatcher.Drain(), 1u);
  EXPECT_EQ(ran, 1);

  // A callback that posts again leaves its post for the next drain.
  dispatcher.Post([&] { dispatcher.Post([&] { ++ran; }); });
  EXPECT_TRUE(testing::PumpUntil(dispatcher, [&] { return ran == 2; }));
  EXPECT_EQ(dispatcher.Pending(), 0u);
}

}  // namespace
}  // namespace engine
