/*
 * Sets up a CLI11 app alike for each program and turns the outcome of parsing into an exit status.
 * Prepare runs before options are added, Parse after them, and UsageError also serves checks made
 * later.
 */
#include "apps/cli/CommandLine.h"

#include <iostream>

#include "apps/cli/Version.h"
#include "platform/engine/core/Debug.h"

namespace truco {

void CommandLine::Prepare(CLI::App& app, std::string program) {
  engine::Debug::SetComponent(program);  // every log line carries the program's tag
  app.name(std::move(program));
  app.option_defaults()->always_capture_default();
  // The name is read back from the app because program was moved from above.
  app.set_version_flag("--version", std::string(app.get_name()) + " " + TRUCO_VERSION);
}

int CommandLine::Parse(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& done) {  // --help, --version
    return app.exit(done);
  } catch (const CLI::ParseError& error) {
    // CLI11 may word an error over several lines; newlines become spaces so that the report stays
    // one line.
    std::string line = error.what();
    for (char& c : line)
      if (c == '\n') c = ' ';
    return UsageError(app, line + " (see --help)");
  }
  return -1;
}

int CommandLine::UsageError(const CLI::App& app, std::string_view line) {
  std::cerr << app.get_name() << ": " << line << "\n";
  return 2;
}

const char* CommandLine::Version() { return TRUCO_VERSION; }

}  // namespace truco
