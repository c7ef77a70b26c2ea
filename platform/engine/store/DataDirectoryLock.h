#pragma once
// Holds a data directory for one process: an advisory lock on its "truco.lock"
// file, so two clients on one directory cannot overwrite each other's store.
// The kernel drops the lock when the process ends, however it ends.

#include <string>

namespace engine {

class DataDirectoryLock {
 public:
  explicit DataDirectoryLock(const std::string& directory);
  ~DataDirectoryLock();
  DataDirectoryLock(const DataDirectoryLock&) = delete;
  DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Why it is not held, in words ("another truco (pid 12) uses ...").
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace engine
