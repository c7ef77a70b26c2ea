/*
 * Runs a JSON-backed key-value store, its atomic file writer and its directory lock against real
 * files. Most store tests let a store write inside an inner scope, then open a second one on the
 * same path, so what is checked came from disk and not from memory. Failures are provoked from
 * outside: a hook passed beside the path stops a write just before the rename, or the test
 * overwrites the file with broken text. Where log lines matter, the LogCapture is created before
 * the store that writes them.
 */
#include "platform/engine/store/KeyValueStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <thread>

#include <unistd.h>

#include "platform/engine/core/Debug.h"
#include "platform/engine/store/DataDirectoryLock.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Each test gets a directory named after itself, so tests do not see each other's files. Two runs
// at the same time share these names and delete each other's directories unless TRUCO_TEST_TMP
// differs between them.
class KeyValueStoreTest : public ::testing::Test {
 protected:
  KeyValueStoreTest() {
    const char* base = std::getenv("TRUCO_TEST_TMP");
    dir = fs::path(base ? base : fs::temp_directory_path().string()) /
          ("kvstore-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that crashed never reached the destructor. Its leftover backups or damaged copies
    // would change what the next run is offered and how its copies are numbered.
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "store.json").string();
  }
  ~KeyValueStoreTest() override { fs::remove_all(dir); }
  fs::path dir;
  std::string path;
};

TEST_F(KeyValueStoreTest, EveryKindRoundTripsThroughTheFile) {
  {
    KeyValueStore store({path});
    store.SetInt("creditos", -25);
    store.SetFloat("volume", 0.25f);
    // The largest finite float, 39 digits long if written without an exponent.
    store.SetFloat("big", 3.4028235e38f);
    // Quotes and a newline must be escaped in JSON, and the accented letters take more than one
    // byte each in UTF-8.
    store.SetString("pname", "João \"Zé\" Ç\n");
    ASSERT_TRUE(store.Save());
  }
  KeyValueStore store({path});
  EXPECT_EQ(store.GetInt("creditos"), -25);
  EXPECT_FLOAT_EQ(store.GetFloat("volume"), 0.25f);
  EXPECT_FLOAT_EQ(store.GetFloat("big"), 3.4028235e38f);
  EXPECT_EQ(store.GetString("pname"), "João \"Zé\" Ç\n");
}

TEST_F(KeyValueStoreTest, AbsentKeysAndKeysOfAnotherKindReadAsTheDefault) {
  KeyValueStore store({path});
  store.SetInt("n", 3);
  EXPECT_EQ(store.GetInt("missing", 7), 7);
  // The stored 3 is not converted to 3.0: a key of another kind counts as absent, so the caller's
  // 0.5 comes back.
  EXPECT_FLOAT_EQ(store.GetFloat("n", 0.5f), 0.5f);
  EXPECT_EQ(store.GetString("n", "x"), "x");
  EXPECT_TRUE(store.HasKey("n"));
  store.DeleteKey("n");
  EXPECT_FALSE(store.HasKey("n"));
  store.SetString("a", "1");
  store.SetInt("b", 1);
  store.DeleteAll();
  EXPECT_EQ(store.size(), 0u);
}

TEST_F(KeyValueStoreTest, ASaveInterruptedBeforeTheRenameLeavesTheOldFileWhole) {
  {
    KeyValueStore store({path});
    store.SetInt("creditos", 100);
    ASSERT_TRUE(store.Save());
  }
  {
    // The hook runs once the new text is ready but not yet renamed into place. Returning false
    // there ends the write as a crash would, so 999 never reaches store.json and Save reports
    // false.
    KeyValueStore store({path, [] { return false; }});
    store.SetInt("creditos", 999);
    EXPECT_FALSE(store.Save());
  }
  KeyValueStore store({path});
  EXPECT_EQ(store.GetInt("creditos"), 100);
}

TEST_F(KeyValueStoreTest, SavingSoonLeavesTheDiskToItsOwnThread) {
  // The write is held at its last step until the caller has moved on: a
  // save made on the caller's thread would still be waiting here.
  std::promise<void> callerGoesOn;
  std::shared_future<void> released = callerGoesOn.get_future().share();
  std::atomic<bool> heldWhileCallerWent{false};
  {
    KeyValueStore store({path, [&] {
                           // Run on the caller's thread, this would time out and store false,
                           // because the promise is only set after SaveSoon returns. The future
                           // stays ready once set, so the hook of a later write passes at once.
                           heldWhileCallerWent = released.wait_for(std::chrono::seconds(20)) ==
                                                 std::future_status::ready;
                           return true;
                         }});
    store.SetInt("creditos", 120);
    store.SaveSoon();
    // The store counts as saved as soon as the write is posted, even though the hook still holds
    // that write.
    EXPECT_FALSE(store.dirty());
    callerGoesOn.set_value();
    store.SetInt("creditos", 150);
    store.SetString("pname", "Zé");
    store.SaveSoon();
  }  // a store going away finishes its writes
  // Read only after the store is gone, when its writes have finished and the hook can no longer
  // change the flag.
  EXPECT_TRUE(heldWhileCallerWent);
  KeyValueStore store({path});
  EXPECT_EQ(store.GetInt("creditos"), 150);
  EXPECT_EQ(store.GetString("pname"), "Zé");
}

TEST_F(KeyValueStoreTest, ASaveAfterSavingSoonWinsAndReportsItsFailures) {
  {
    KeyValueStore store({path});
    store.SetInt("n", 1);
    store.SaveSoon();
    store.SetInt("n", 2);
    ASSERT_TRUE(store.Save());  // after the posted write, never overtaken by it
  }
  EXPECT_EQ(KeyValueStore({path}).GetInt("n"), 2);
  LogCapture capture;
  {
    KeyValueStore store({path, [] { return false; }});
    store.SetInt("n", 3);
    store.SaveSoon();
    EXPECT_FALSE(store.Save());
    // Save returns only after the posted write has been dealt with, so both failures are already
    // logged here.
    EXPECT_EQ(capture.Count("abandoned"), 2u) << "the posted write's failure and the save's own";
  }
  EXPECT_EQ(KeyValueStore({path}).GetInt("n"), 2);
}

// The three texts fail at different depths: JSON cut off midway, no JSON at all, and well-formed
// JSON whose entry says integer but holds text. One bad entry condemns the whole file.
TEST_F(KeyValueStoreTest, ADamagedFileIsKeptAsideAndAnEmptyStoreStarts) {
  for (std::string garbage : {"{\"format\":1,\"values\":{\"a\":{\"t\":\"i\"", "not json at all",
                              "{\"format\":1,\"values\":{\"a\":{\"t\":\"i\",\"v\":\"text\"}}}"}) {
    { std::ofstream(path) << garbage; }
    LogCapture capture;
    KeyValueStore store({path});
    // Later passes have a backup from the previous pass's Save. It is only offered, never loaded
    // unasked, so the store still starts empty.
    EXPECT_EQ(store.size(), 0u);
    ASSERT_FALSE(store.quarantinedPath().empty());
    std::ifstream kept(store.quarantinedPath());
    std::string content((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(content, garbage);
    EXPECT_TRUE(capture.Contains("damaged"));
    store.SetInt("fresh", 1);
    EXPECT_TRUE(store.Save());
  }
  // Each of the three passes sets one copy aside, and all had the same original name, so the third
  // needs a number of its own.
  EXPECT_TRUE(fs::exists(path + ".damaged-3")) << "earlier copies are never overwritten";
}

// The copy with 700 coins outlives two damaged files. An unanswered offer freezes it: the fresh
// store's saves do not replace it, so the second damage still offers 700 and not the nearly empty
// store saved in between.
TEST_F(KeyValueStoreTest, ADamagedStoreOffersItsLastGoodCopyBackAndKeepsItUntilAnswered) {
  {
    KeyValueStore store({path});
    store.SetInt("coins", 700);
    store.SetString("nickname", "Ana");
    ASSERT_TRUE(store.Save());
  }
  ASSERT_TRUE(fs::exists(path + ".backup"));
  { std::ofstream(path) << "{\"format\":1,\"val"; }
  {
    KeyValueStore store({path});
    EXPECT_EQ(store.size(), 0u);
    ASSERT_TRUE(store.backupOffered());
    // The fresh store saves while the player decides; the copy stays.
    store.SetInt("Fullscreen", 1);
    store.SaveSoon();
    ASSERT_TRUE(store.Save());
  }
  {
    KeyValueStore store({path});
    EXPECT_FALSE(store.backupOffered()) << "the fresh store loads whole";
    // The old coins are not merged into the fresh store; they exist only in the copy until
    // RestoreBackup.
    EXPECT_EQ(store.GetInt("coins", -1), -1);
  }
  { std::ofstream(path) << "garbage"; }
  {
    KeyValueStore store({path});
    ASSERT_TRUE(store.backupOffered());
    ASSERT_TRUE(store.RestoreBackup());
    EXPECT_FALSE(store.backupOffered());
    EXPECT_EQ(store.GetInt("coins"), 700);
  }
  // No Save follows RestoreBackup above, yet the restored values must be in the file by now.
  KeyValueStore restored({path});
  EXPECT_EQ(restored.GetInt("coins"), 700);
  EXPECT_EQ(restored.GetString("nickname"), "Ana");
}

TEST_F(KeyValueStoreTest, ADeclinedCopyFollowsTheNextSavesAgain) {
  {
    KeyValueStore store({path});
    store.SetInt("coins", 700);
    ASSERT_TRUE(store.Save());
  }
  { std::ofstream(path) << "garbage"; }
  {
    KeyValueStore store({path});
    ASSERT_TRUE(store.backupOffered());
    store.DeclineBackup();
    // Declining is final for this store, and it also lets the next Save replace the copy. That is
    // why the second damage below offers 5 coins and not 700.
    EXPECT_FALSE(store.RestoreBackup());
    store.SetInt("coins", 5);
    ASSERT_TRUE(store.Save());
  }
  { std::ofstream(path) << "garbage"; }
  KeyValueStore store({path});
  ASSERT_TRUE(store.backupOffered());
  ASSERT_TRUE(store.RestoreBackup());
  EXPECT_EQ(store.GetInt("coins"), 5);
}

TEST_F(KeyValueStoreTest, TwoWritersOfOneFileNeverMixTheirTexts) {
  // Each write takes a temporary of its own: one shared name lets a writer
  // rename the other's half-written file over the store.
  const std::string a(200000, 'a'), b(100000, 'b');
  AtomicFileWriter first({path, nullptr}), second({path, nullptr});
  std::thread other([&] {
    for (int i = 0; i < 40; ++i) second.Write(b);
  });
  for (int i = 0; i < 40; ++i) {
    first.Write(a);
    // At least one write by this thread has finished, so the file exists. An open stream keeps
    // reading the file it opened even if the other writer renames a new one over it.
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    ASSERT_TRUE(content == a || content == b) << "a mixed file of " << content.size() << " bytes";
  }
  other.join();
  EXPECT_TRUE(first.TakeErrors().empty());
  EXPECT_TRUE(second.TakeErrors().empty());
  // Only the store makes backups; the bare writer must leave nothing but the target.
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename(), "store.json") << "a temporary was left behind";
}

TEST_F(KeyValueStoreTest, ADataDirectoryIsHeldByOneProcessAtATime) {
  {
    DataDirectoryLock first(dir.string());
    ASSERT_TRUE(first.held()) << first.error();
    // The lock refuses a second holder even within one process, which lets one test play both
    // sides. The pid in the message is therefore this process's own.
    DataDirectoryLock second(dir.string());
    EXPECT_FALSE(second.held());
    EXPECT_NE(second.error().find("another truco (pid " + std::to_string(::getpid()) + ")"), std::string::npos)
        << second.error();
  }
  EXPECT_TRUE(DataDirectoryLock(dir.string()).held()) << "the lock ends with its holder";
}

TEST_F(KeyValueStoreTest, AnIntegerOutsideItsRangeIsRefusedNotWrapped) {
  // 4294967396 is 2^32 + 100: wrapped, it would read as 100 coins.
  for (const char* number : {"4294967396", "-2147483649", "18446744073709551615"}) {
    // The other two numbers would wrap as well: -2147483649 is one below the 32-bit minimum and
    // would read as 2147483647, and 18446744073709551615 is 2^64 - 1 and would read as -1.
    const std::string text = std::string("{\"format\":1,\"values\":{\"coins\":{\"t\":\"i\",\"v\":") + number + "}}}";
    { std::ofstream(path) << text; }
    LogCapture capture;
    KeyValueStore store({path});
    EXPECT_FALSE(store.HasKey("coins")) << number;
    EXPECT_FALSE(store.quarantinedPath().empty()) << number;
    EXPECT_TRUE(capture.Contains("entry coins is out of range")) << number;
    EXPECT_FALSE(fs::exists(path)) << "the damaged file was moved aside, not kept under its name";
  }
  { std::ofstream(path) << R"({"format":1,"values":{"low":{"t":"i","v":-2147483648},"high":{"t":"i","v":2147483647}}})"; }
  // Both limits belong to the range, so this file loads whole.
  KeyValueStore edges({path});
  EXPECT_EQ(edges.GetInt("low"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(edges.GetInt("high"), std::numeric_limits<std::int32_t>::max());
}

}  // namespace
}  // namespace engine
