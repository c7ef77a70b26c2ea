/*
 * Walks the offer to return to a table through its conditions: a started match, a known room and a
 * loss less than 60 s old, on a clock the test moves by hand. The store and the clock source are
 * global, so each case installs fresh ones and the end resets both.
 */
#include "game/online/ContinueOffer.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/state/Prefs.h"
#include "game/util/WallClock.h"
#include "platform/engine/store/KeyValueStore.h"

namespace truco {
namespace {

using engine::KeyValueStore;
using std::chrono::seconds;

TEST(ContinueOfferTest, TheMenuOffersTheTableForAMinuteFromTheLossOnly) {
  const DateTime lost = DateTime(std::chrono::hours(24 * 365 * 56));
  struct Case {
    const char* what;
    bool started;
    std::string room;
    seconds after;  // since the loss was written
    bool offered;
  } cases[] = {
      {"just lost", true, "mesa", seconds(1), true},
      {"59 s later", true, "mesa", seconds(59), true},
      {"a minute later", true, "mesa", seconds(60), false},
      {"no match under way", false, "mesa", seconds(1), false},
      {"no table known", true, "", seconds(1), false},
      {"the clock moved back", true, "mesa", seconds(-5), false},
  };
  for (const Case& c : cases) {
    KeyValueStore::SetDefault(std::make_unique<KeyValueStore>(KeyValueStore::Options{}));
    DateTime now = lost;
    WallClock::SetSource([&] { return now; });
    Prefs::SetGameRoom(c.room);
    Prefs::SetGameStarted(c.started);
    // Takes no time argument, so it has to run while `now` still equals `lost`; the clock moves by
    // c.after only afterwards.
    Prefs::SetGameStartedTime();
    now = lost + c.after;
    EXPECT_EQ(ContinueOffer::Available(), c.offered) << c.what;
    EXPECT_EQ(ContinueOffer::Room(), c.offered ? c.room : "") << c.what;
    ContinueOffer::Clear();
    EXPECT_FALSE(ContinueOffer::Available()) << c.what << ": offered again after it was used";
  }
  // The source captured the loop's local `now` by reference, so it must not outlive this test.
  WallClock::SetSource({});
  KeyValueStore::SetDefault(std::make_unique<KeyValueStore>(KeyValueStore::Options{}));
}

}  // namespace
}  // namespace truco
