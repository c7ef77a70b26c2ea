#pragma once
// A SQLite VFS over the default one that gathers the WAL frames of a
// transaction and writes them with one call when its commit frame is written,
// instead of SQLite's two writes per frame (header, page). The commit is
// still written before SQLite publishes it to readers, and a write that fails
// fails the commit as it would unbuffered; reads, syncs, truncations and
// sizes of the WAL see every buffered byte first. Other files pass through.
// For the writer connection: its WAL file is its own.

namespace cloud {

class SqliteWalBuffer {
 public:
  // Registers the VFS (once, not as the default) and returns its name for
  // sqlite3_open_v2; null when it cannot be registered.
  static const char* VfsName();
  // Writes to the WAL made through the VFS so far, and those calls once
  // gathered (for tests and /metrics).
  struct Counts {
    unsigned long long frameWrites = 0;
    unsigned long long fileWrites = 0;
  };
  static Counts Written();
};

}  // namespace cloud
