#pragma once
// The manners every program's command line shares: --version prints the
// project's version, --help shows each option's default, and a usage error is
// one line naming the flag with exit status 2 (help and version exit 0).

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>

namespace truco {

class CommandLine {
 public:
  // Call on a fresh app, before its options are added.
  static void Prepare(CLI::App& app, std::string program);
  // -1 when the program goes on; otherwise the status to exit with.
  static int Parse(CLI::App& app, int argc, char** argv);
  // Prints "program: line" to stderr and returns 2.
  static int UsageError(const CLI::App& app, std::string_view line);
  static const char* Version();
};

}  // namespace truco
