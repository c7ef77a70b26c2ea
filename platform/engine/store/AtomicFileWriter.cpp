#include "platform/engine/store/AtomicFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace engine {
namespace {

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// The live writers, for FlushWritersOf. Never destroyed: a store held in a
// static (the engine's own) goes away at exit, after any other static made
// during its construction would have.
std::mutex& LiveMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::vector<AtomicFileWriter*>& Live() {
  static auto* live = new std::vector<AtomicFileWriter*>;
  return *live;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(Options options) : options_(std::move(options)) {
  std::lock_guard lock(LiveMutex());
  Live().push_back(this);
}

AtomicFileWriter::~AtomicFileWriter() {
  {
    std::lock_guard lock(LiveMutex());
    std::erase(Live(), this);
  }
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool AtomicFileWriter::Write(const std::string& text) {
  Flush();
  return WriteFile(text);
}

void AtomicFileWriter::Post(std::string text) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(text);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void AtomicFileWriter::Flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !pending_ && !writing_; });
}

void AtomicFileWriter::FlushWritersOf(const std::string& path) {
  std::lock_guard lock(LiveMutex());
  for (AtomicFileWriter* writer : Live())
    if (writer->options_.path == path) writer->Flush();
}

std::vector<std::string> AtomicFileWriter::TakeErrors() {
  std::lock_guard lock(mutex_);
  return std::exchange(errors_, {});
}

void AtomicFileWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return pending_ || stopping_; });
    if (!pending_) return;  // stopping, nothing left
    std::string text = std::move(*pending_);
    pending_.reset();
    writing_ = true;
    lock.unlock();
    WriteFile(text);
    lock.lock();
    writing_ = false;
    idle_.notify_all();
  }
}

bool AtomicFileWriter::WriteFile(const std::string& text) {
  auto fail = [this](std::string line) {
    std::lock_guard lock(mutex_);
    errors_.push_back(std::move(line));
    return false;
  };
  std::filesystem::path target(options_.path);
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  // A name of its own: two writers of one file never share a temporary.
  std::string temp = options_.path + ".tmp-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail("cannot write " + temp);
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  ::close(fd);
  if (ok && options_.beforeRename) ok = options_.beforeRename();
  if (!ok) {
    std::remove(temp.c_str());
    return fail("write of " + options_.path + " abandoned; the previous file is kept");
  }
  if (std::rename(temp.c_str(), options_.path.c_str()) != 0) {
    std::remove(temp.c_str());
    return fail("cannot replace " + options_.path);
  }
  // The rename lives in the directory: until that is on disk, a power cut
  // may bring back the old file or none.
  const std::string parent = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  const int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool synced = dir >= 0 && ::fsync(dir) == 0;
  if (dir >= 0) ::close(dir);
  if (!synced) return fail("cannot sync the directory " + parent + "; the new " + options_.path + " may not last");
  return true;
}

}  // namespace engine
