/*
 * Keeps a second process out of a data directory with a non-blocking exclusive flock, held for as
 * long as the descriptor in fd_ stays open; a failed attempt leaves its reason in error_.
 */
#include "platform/engine/store/DataDirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace engine {

DataDirectoryLock::DataDirectoryLock(const std::string& directory) {
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  const std::string path = directory + "/truco.lock";
  // No O_TRUNC: a refused process must still find the holder's pid here. O_CLOEXEC keeps an exec'd
  // child from holding the lock on.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error_ = "cannot open " + path + ": " + std::strerror(errno);
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, since pread and close may overwrite errno.
    const int cause = errno;
    char pid[32] = {};
    const ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
    std::string holder = n > 0 ? std::string(pid, size_t(n)) : std::string();
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
    ::close(fd);
    error_ = cause == EWOULDBLOCK
                 ? "another truco" + (holder.empty() ? std::string() : " (pid " + holder + ")") + " is using " +
                       directory + "; close it or choose another --data-dir"
                 : "cannot lock " + path + ": " + std::strerror(cause);
    return;
  }
  // Who holds it, for the message the next one prints.
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Emptied first: 812 written over 40717 would leave a stray 7 behind.
  if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // the lock holds without the note
  }
  fd_ = fd;
}

DataDirectoryLock::~DataDirectoryLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
