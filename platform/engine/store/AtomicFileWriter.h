#pragma once
// Replaces a file's content atomically: a temporary file of its own beside it, flushed
// to disk, renamed over it, the directory synced, so a crash mid-write leaves
// the old file whole.
// Done at once, or posted to the writer's own thread: the flush to disk
// takes milliseconds that a frame cannot spare. Posted texts are written in
// order, and one not yet begun gives way to a newer one (each is the whole
// file). Write, Post, Flush and TakeErrors from one thread (the main one);
// the writer never logs, so its errors reach the log from that thread.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class AtomicFileWriter {
 public:
  struct Options {
    std::string path;
    // Runs after the temporary file is written and before the rename; false
    // abandons the write (tests use it to stand for a crash at that point).
    std::function<bool()> beforeRename;
  };

  explicit AtomicFileWriter(Options options);
  ~AtomicFileWriter();  // finishes what was posted
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Writes now, after whatever was posted; false when it could not.
  bool Write(const std::string& text);
  // Writes soon, on the writer's thread.
  void Post(std::string text);
  // Returns once everything posted is written.
  void Flush();
  // What went wrong since the last call, a line each.
  std::vector<std::string> TakeErrors();
  // Waits for every writer of `path` in this process: what reads the file
  // then finds the last text posted to it.
  static void FlushWritersOf(const std::string& path);

  const std::string& path() const { return options_.path; }

 private:
  bool WriteFile(const std::string& text);  // either thread
  void Run();

  const Options options_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::optional<std::string> pending_;
  bool writing_ = false;
  bool stopping_ = false;
  std::vector<std::string> errors_;
  std::thread thread_;  // started by the first post
};

}  // namespace engine
