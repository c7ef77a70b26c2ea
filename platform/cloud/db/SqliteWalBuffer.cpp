/*
 * Puts a buffer between SQLite and the WAL file of the default VFS. Register copies the default
 * VFS's limits into gVfs and installs the forwarding functions; Open then gives a WAL file the
 * method table kWalMethods and leaves other files to the default. Write passes bytes to Append,
 * which collects them in the file's WalFile until Flush sends them on in large pieces. Calls that
 * read, size, truncate, sync, control or close the file flush first. gReal is set in Register
 * before SQLite can open a file through this VFS.
 */
#include "platform/cloud/db/SqliteWalBuffer.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace cloud {
namespace {

constexpr const char* kName = "truco-wal-buffer";
// A WAL frame's header; its bytes 4-7 (the database's size in pages) are
// non-zero only in the frame that commits.
constexpr int kFrameHeader = 24;
// The default VFS writes less than 128 KiB per call (it was never asked more).
constexpr std::size_t kMaxWrite = 120 << 10;
// Past this the buffer is written out even before the commit.
constexpr std::size_t kMaxBuffered = 8 << 20;

sqlite3_vfs* gReal = nullptr;
sqlite3_vfs gVfs;
// These two count calls, not bytes, over all WAL files together. They order no other memory, so
// relaxed access is enough.
std::atomic<unsigned long long> gFrameWrites{0};
std::atomic<unsigned long long> gFileWrites{0};

// SQLite hands Open raw memory of szOsFile bytes and runs no constructor or destructor on it, so
// this stays plain data and the vector hangs from a pointer that Close deletes. base must come
// first, since SQLite's sqlite3_file pointer is cast to WalFile.
struct WalFile {
  sqlite3_file base;
  sqlite3_file* real;
  std::vector<char>* buffer;
  sqlite3_int64 start;       // file offset of buffer[0]
  sqlite3_int64 end;         // of all written, buffered or not
  sqlite3_int64 commitPage;  // offset of the page of the commit frame just headed; -1: none
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<WalFile*>(f)->real; }

// Writes the buffer out in order, in pieces of kMaxWrite: 300 KiB goes as 120, 120 and 60, a full
// 8 MiB as 69 calls. It stops at the first error. The buffer is emptied even then, so the bytes
// are not tried again and the caller must hand the error on to SQLite.
int Flush(WalFile* w) {
  int rc = SQLITE_OK;
  for (std::size_t done = 0; done < w->buffer->size() && rc == SQLITE_OK; done += kMaxWrite) {
    const std::size_t n = std::min(kMaxWrite, w->buffer->size() - done);
    rc = w->real->pMethods->xWrite(w->real, w->buffer->data() + done, static_cast<int>(n),
                                   w->start + static_cast<sqlite3_int64>(done));
    gFileWrites.fetch_add(1, std::memory_order_relaxed);
  }
  w->buffer->clear();
  return rc;
}

// The real file is closed and the buffer freed even when the last flush fails; the flush's error
// is then the one returned.
int Close(sqlite3_file* f) {
  auto* w = reinterpret_cast<WalFile*>(f);
  int rc = Flush(w);
  const int closed = w->real->pMethods->xClose(w->real);
  delete w->buffer;
  w->buffer = nullptr;
  return rc != SQLITE_OK ? rc : closed;
}

int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  auto* w = reinterpret_cast<WalFile*>(f);
  if (const int rc = Flush(w); rc != SQLITE_OK) return rc;
  return w->real->pMethods->xRead(w->real, out, amount, offset);
}

// Keeps the buffer one unbroken run of the file beginning at start. Bytes wholly inside the run
// overwrite it, bytes right at its end extend it, and others make the run go out first and begin a
// new one.
int Append(WalFile* w, const char* bytes, int amount, sqlite3_int64 offset) {
  std::vector<char>& buffer = *w->buffer;
  const sqlite3_int64 end = w->start + static_cast<sqlite3_int64>(buffer.size());
  if (!buffer.empty() && offset >= w->start && offset + amount <= end) {
    // A frame written again: of this transaction, or of one rolled back.
    std::memcpy(buffer.data() + (offset - w->start), bytes, static_cast<std::size_t>(amount));
    return SQLITE_OK;
  }
  if (!buffer.empty() && (offset != end || buffer.size() + static_cast<std::size_t>(amount) > kMaxBuffered)) {
    if (const int rc = Flush(w); rc != SQLITE_OK) return rc;
  }
  // If the buffer still holds bytes here, offset is exactly its end, so this direct write cannot
  // overlap them and the order of the two does not matter.
  if (static_cast<std::size_t>(amount) > kMaxWrite) return w->real->pMethods->xWrite(w->real, bytes, amount, offset);
  if (buffer.empty()) w->start = offset;
  buffer.insert(buffer.end(), bytes, bytes + amount);
  return SQLITE_OK;
}

int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  auto* w = reinterpret_cast<WalFile*>(f);
  gFrameWrites.fetch_add(1, std::memory_order_relaxed);
  const auto* bytes = static_cast<const char*>(data);
  const bool commitHeader = amount == kFrameHeader && std::memcmp(bytes + 4, "\0\0\0\0", 4) != 0;
  // The commit frame's page ends the transaction; so does a commit frame's
  // header written again (its checksum redone), its page being there.
  const bool ends = (w->commitPage >= 0 && offset == w->commitPage) || (commitHeader && offset + amount < w->end);
  // Replaced only after ends was worked out from the old value. A commit header at offset 32 sets
  // this to 56, and the page written at 56 next is then what flushes; a write elsewhere clears the
  // mark.
  w->commitPage = commitHeader ? offset + amount : -1;
  const int rc = Append(w, bytes, amount, offset);
  if (rc != SQLITE_OK) return rc;
  w->end = std::max(w->end, offset + amount);
  // Out before SQLite publishes the commit to readers, so a failure fails it.
  return ends ? Flush(w) : SQLITE_OK;
}

int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  auto* w = reinterpret_cast<WalFile*>(f);
  if (const int rc = Flush(w); rc != SQLITE_OK) return rc;
  w->end = std::min(w->end, size);
  return w->real->pMethods->xTruncate(w->real, size);
}

int Sync(sqlite3_file* f, int flags) {
  auto* w = reinterpret_cast<WalFile*>(f);
  if (const int rc = Flush(w); rc != SQLITE_OK) return rc;
  return w->real->pMethods->xSync(w->real, flags);
}

int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  auto* w = reinterpret_cast<WalFile*>(f);
  if (const int rc = Flush(w); rc != SQLITE_OK) return rc;
  return w->real->pMethods->xFileSize(w->real, size);
}

int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) {
  auto* w = reinterpret_cast<WalFile*>(f);
  if (const int rc = Flush(w); rc != SQLITE_OK) return rc;
  return w->real->pMethods->xFileControl(w->real, op, arg);
}
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

// A WAL file has no shared memory nor mapping of its own: version 1.
const sqlite3_io_methods kWalMethods = {
    1, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl, SectorSize,
    DeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// The default VFS's own file object lies right behind the WalFile in the same allocation, for
// which Register enlarges szOsFile.
sqlite3_file* InnerOf(sqlite3_file* f) {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(WalFile));
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  // Other files are the default VFS's own, in place.
  if (!(flags & SQLITE_OPEN_WAL)) return gReal->xOpen(gReal, name, f, flags, outFlags);
  auto* w = reinterpret_cast<WalFile*>(f);
  std::memset(w, 0, sizeof(WalFile));
  sqlite3_file* inner = InnerOf(f);
  const int rc = gReal->xOpen(gReal, name, inner, flags, outFlags);
  if (rc != SQLITE_OK) {
    // A failed xOpen may still leave pMethods set, and such a file has to be closed. Clearing f's
    // own pMethods keeps SQLite from calling Close on a half-built WalFile.
    if (inner->pMethods) inner->pMethods->xClose(inner);
    f->pMethods = nullptr;
    return rc;
  }
  w->real = inner;
  w->buffer = new (std::nothrow) std::vector<char>();
  if (!w->buffer) {
    inner->pMethods->xClose(inner);
    f->pMethods = nullptr;
    return SQLITE_NOMEM;
  }
  // Room for about 254 frames of 4 KiB pages (1,048,576 / 4,120 bytes) before the vector has to
  // grow.
  w->buffer->reserve(1 << 20);
  w->commitPage = -1;
  // The WAL may already exist, so end starts at its present length; Write compares rewritten
  // commit headers with it.
  if (inner->pMethods->xFileSize(inner, &w->end) != SQLITE_OK) w->end = 0;
  f->pMethods = &kWalMethods;
  return SQLITE_OK;
}

// The forwarders pass gReal, not their own first argument, because the default VFS's methods
// expect their own sqlite3_vfs.
int Delete(sqlite3_vfs*, const char* name, int syncDir) { return gReal->xDelete(gReal, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return gReal->xAccess(gReal, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return gReal->xFullPathname(gReal, name, n, out); }
void* DlOpen(sqlite3_vfs*, const char* name) { return gReal->xDlOpen(gReal, name); }
void DlError(sqlite3_vfs*, int n, char* out) { gReal->xDlError(gReal, n, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return gReal->xDlSym(gReal, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { gReal->xDlClose(gReal, handle); }
int Randomness(sqlite3_vfs*, int n, char* out) { return gReal->xRandomness(gReal, n, out); }
int Sleep(sqlite3_vfs*, int micros) { return gReal->xSleep(gReal, micros); }
int CurrentTime(sqlite3_vfs*, double* out) { return gReal->xCurrentTime(gReal, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return gReal->xGetLastError(gReal, n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return gReal->xCurrentTimeInt64(gReal, out); }
int SetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
  return gReal->xSetSystemCall(gReal, name, call);
}
sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs*, const char* name) { return gReal->xGetSystemCall(gReal, name); }
const char* NextSystemCall(sqlite3_vfs*, const char* name) { return gReal->xNextSystemCall(gReal, name); }

bool Register() {
  sqlite3_initialize();
  gReal = sqlite3_vfs_find(nullptr);
  // Version 3 is required because the forwarders reach as far as the system-call methods, which
  // older VFS structs lack.
  if (!gReal || gReal->iVersion < 3) return false;
  std::memset(&gVfs, 0, sizeof gVfs);
  gVfs.iVersion = 3;
  // Room for the default's files in place, or for a WAL file around one.
  gVfs.szOsFile = static_cast<int>(sizeof(WalFile)) + gReal->szOsFile;
  gVfs.mxPathname = gReal->mxPathname;
  gVfs.zName = kName;
  gVfs.xOpen = Open;
  gVfs.xDelete = Delete;
  gVfs.xAccess = Access;
  gVfs.xFullPathname = FullPathname;
  gVfs.xDlOpen = DlOpen;
  gVfs.xDlError = DlError;
  gVfs.xDlSym = DlSym;
  gVfs.xDlClose = DlClose;
  gVfs.xRandomness = Randomness;
  gVfs.xSleep = Sleep;
  gVfs.xCurrentTime = CurrentTime;
  gVfs.xGetLastError = GetLastError;
  gVfs.xCurrentTimeInt64 = CurrentTimeInt64;
  gVfs.xSetSystemCall = SetSystemCall;
  gVfs.xGetSystemCall = GetSystemCall;
  gVfs.xNextSystemCall = NextSystemCall;
  return sqlite3_vfs_register(&gVfs, 0) == SQLITE_OK;
}

}  // namespace

const char* SqliteWalBuffer::VfsName() {
  // The local static runs Register once even when several threads ask together. A failure is
  // remembered too: later calls return null without another try.
  static const bool registered = Register();
  return registered ? kName : nullptr;
}

SqliteWalBuffer::Counts SqliteWalBuffer::Written() {
  return {gFrameWrites.load(std::memory_order_relaxed), gFileWrites.load(std::memory_order_relaxed)};
}

}  // namespace cloud
