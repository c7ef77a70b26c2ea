/*
 * Takes a snapshot of the process from getrusage, /proc and getrlimit; a source that cannot be
 * read leaves its field at zero.
 */
#include "platform/net/ProcessStats.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace net {

ProcessStats ProcessStats::Now() {
  ProcessStats stats;
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) == 0) {
    stats.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    unsigned long size = 0, resident = 0;
    // The second number counts pages: 1000 pages of 4096 bytes give 4096000 bytes.
    if (std::fscanf(statm, "%lu %lu", &size, &resident) == 2)
      stats.residentBytes = std::uint64_t(resident) * std::uint64_t(sysconf(_SC_PAGESIZE));
    std::fclose(statm);
  }
  // Passing ec makes a failure, such as a missing /proc, end the loop instead of throwing.
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec))
    ++stats.openDescriptors;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) stats.maxDescriptors = limit.rlim_cur;
  return stats;
}

}  // namespace net
