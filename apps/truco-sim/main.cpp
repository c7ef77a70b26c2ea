// truco-sim: bot-against-bot offline matches, headless and as fast as the
// machine allows; prints statistics (and, with --events, every event).
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "apps/cli/CommandLine.h"
#include "apps/truco-sim/SimRunner.h"
#include "game/match/search/SearchBot.h"
#include "game/match/search/WinRate.h"
#include "platform/engine/core/Debug.h"

using truco::SimCounts;
using truco::SimOptions;
using truco::SimRunner;

// Turns the command line into one run of matches and reports it. Options are parsed and checked
// before any match starts, then RunAll plays everything while a progress callback may draw a bar
// on stderr. The outcomes are added into one total, from which a single statistics line is built
// and written to stdout after any events. The exit code is 0 for a run without counted errors, 1
// when the total holds errors, and 2 when the log file cannot be opened.
int main(int argc, char** argv) {
  SimOptions o;
  std::string deals;
  bool json = false;
  CLI::App app{"Plays whole offline Truco matches headless and prints statistics."};
  truco::CommandLine::Prepare(app, "truco-sim");
  app.add_option("--matches", o.matches, "number of matches")->capture_default_str();
  app.add_option("--players", o.players, "players per team: 1, 2 or 3")->capture_default_str();
  app.add_option("--variant", o.variant, "1 Paulista (full deck), 2 Paulista (clean deck), 3 Mineiro")
      ->capture_default_str();
  app.add_option("--best-of", o.bestOf, "games per match: 1, 3 or 5")->capture_default_str();
  app.add_option("--seed", o.seed, "seed of the run; the same seed gives the same results")->capture_default_str();
  app.add_option("--jobs", o.jobs, "worker threads (worker processes with --engine)")->capture_default_str();
  app.add_option("--deal", deals, "forced deck orderings of the first hands: \"O1;O2;...\", each comma-separated");
  app.add_flag("--events", o.events, "print one line per event (docs/sim-events.md)");
  app.add_flag("--json", json, "print the statistics as one JSON object");
  app.add_flag("--timed", o.timed, "keep the card movements' timing (runs --engine)");
  app.add_flag("--engine", o.engine, "play through the match screen's controller instead of the pure state");
  app.add_option("--frame", o.frameSeconds, "game seconds per frame in fast mode")->capture_default_str();
  app.add_option("--bot", o.bots.bot, "team 1 (the automatic local player and its partners): rules or search")
      ->capture_default_str();
  app.add_option("--rivals", o.bots.rivals, "team 2: rules or search")->capture_default_str();
  app.add_option("--partners", o.bots.partners, "the local player's partners only: rules or search (default: as --bot)");
  // The option is kept in a variable so that --iterations can name it as excluded; the parser then
  // refuses a command line with both.
  auto* budget = app.add_option("--budget-ms", o.bots.budgetMs, "the search bot's time per decision, in ms");
  app.add_option("--iterations", o.bots.iterations,
                 "the search bot's iterations per decision (default " +
                     std::to_string(truco::SearchBotOptions::kDefaultIterations) + ")")
      ->excludes(budget);
  // Off by default: many workers would all append to one file.
  std::string logFile;
  app.add_option("--log-file", logFile, "also append the log's warnings and errors to this file");
  // A negative status means carry on; zero or more is the exit code to return at once.
  if (int status = truco::CommandLine::Parse(app, argc, argv); status >= 0) return status;
  // Only the controller has card movements to time.
  if (o.timed) o.engine = true;

  std::string error;
  // The orderings go into the options before Validate receives them. Without --deal the list stays
  // empty.
  if (!deals.empty() && !SimRunner::ParseDeals(deals, o.deals, error)) {
    return truco::CommandLine::UsageError(app, error);
  }
  // This runs after --timed has switched the engine on, so the options are judged as they will be
  // played.
  if (error = SimRunner::Validate(o); !error.empty()) {
    return truco::CommandLine::UsageError(app, error);
  }
  // Written as a negated range test so that a NaN, for which both comparisons are false, is
  // refused too.
  if (!(o.frameSeconds > 0 && o.frameSeconds <= 1)) {
    return truco::CommandLine::UsageError(app, "--frame must lie in (0, 1]");
  }

  // The match writes many diagnostic lines; only warnings and errors reach stderr.
  engine::Debug::SetThreshold(engine::LogSeverity::Warning);
  if (!logFile.empty() && !engine::Debug::OpenFile(logFile)) {
    std::cerr << "truco-sim: cannot write the log file " << logFile << "\n";
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  // The bar goes to stderr, so it is stderr that must be a terminal; stdout can still be piped.
  const bool terminal = isatty(STDERR_FILENO);
  bool barShown = false;
  auto progress = [&](int done) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Runs shorter than a second draw no bar, and redirected output gets no carriage returns.
    if (!terminal || elapsed < 1.0) return;
    // The division is done in double before scaling to the 40 columns: 25 of 100 matches gives
    // 0.25 * 40 = 10 marks and 30 spaces.
    const int width = 40, filled = int(double(done) / o.matches * width);
    std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(filled, '#').c_str(), std::string(width - filled, ' ').c_str(),
                 done, o.matches);
    // Remembered so that the line is ended after the run only if a bar was drawn.
    barShown = true;
  };
  const auto outcomes = SimRunner::RunAll(o, progress);
  // Measured right after RunAll, so the rates leave out adding up and printing.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (barShown) std::fprintf(stderr, "\n");

  SimCounts total;
  // Outcomes come back in match order, so the events print in the same order whatever the number
  // of jobs.
  for (const auto& out : outcomes) {
    total.Add(out.counts);
    if (o.events) std::cout << out.events;
  }
  // A clock reading of zero elapsed time gives a rate of 0 instead of a division by zero.
  const double matchesPerS = seconds > 0 ? total.matches / seconds : 0;
  const double handsPerS = seconds > 0 ? total.hands / seconds : 0;
  // Team 1's: the side --bot sets.
  const truco::WinRate rate = truco::WinRate::Of(total.team1Wins, total.matches);
  // One list feeds both output formats, so a field added here appears in each, in this order. The
  // iterations field shows 0 under a time budget, else the given number, else the bot's default.
  // The time per decision turns microseconds into milliseconds: 5000 over 2 decisions gives 2.5,
  // and no decisions gives 0.
  const std::pair<const char*, std::string> fields[] = {
      {"matches", std::to_string(total.matches)},
      {"hands", std::to_string(total.hands)},
      {"games", std::to_string(total.games)},
      {"seconds", std::to_string(seconds)},
      {"matches_per_s", std::to_string(matchesPerS)},
      {"hands_per_s", std::to_string(handsPerS)},
      {"team1_wins", std::to_string(total.team1Wins)},
      {"team2_wins", std::to_string(total.team2Wins)},
      {"truco_calls", std::to_string(total.trucoCalls)},
      {"truco_accepts", std::to_string(total.trucoAccepts)},
      {"truco_runs", std::to_string(total.trucoRuns)},
      {"truco_raises", std::to_string(total.trucoRaises)},
      {"eleven_hands", std::to_string(total.elevenHands)},
      {"eleven_refused", std::to_string(total.elevenRefused)},
      {"tied_hands", std::to_string(total.tiedHands)},
      {"errors", std::to_string(total.errors)},
      {"players", std::to_string(o.players)},
      {"variant", std::to_string(o.variant)},
      {"best_of", std::to_string(o.bestOf)},
      {"seed", std::to_string(o.seed)},
      {"jobs", std::to_string(o.jobs)},
      {"bot", o.bots.bot},
      {"partners", o.bots.PartnersKind()},
      {"rivals", o.bots.rivals},
      {"iterations", std::to_string(o.bots.budgetMs > 0 ? 0
                                    : o.bots.iterations > 0 ? o.bots.iterations
                                                            : truco::SearchBotOptions::kDefaultIterations)},
      {"budget_ms", std::to_string(o.bots.budgetMs)},
      {"win_rate", std::to_string(rate.rate)},
      {"win_rate_low", std::to_string(rate.low)},
      {"win_rate_high", std::to_string(rate.high)},
      {"search_decisions", std::to_string(total.searchDecisions)},
      {"search_ms_per_decision",
       std::to_string(total.searchDecisions ? total.searchMicros / 1000.0 / double(total.searchDecisions) : 0)},
  };
  std::ostringstream line;
  if (json) {
    line << "{";
    bool first = true;
    for (const auto& [name, value] : fields) {
      // The first character decides the JSON type: rules is quoted, 0.53 stays a bare number.
      // Nothing is escaped, so a text field must hold a plain word without quotes or backslashes.
      const bool text = !value.empty() && std::isalpha(static_cast<unsigned char>(value[0]));
      line << (first ? "" : ",") << "\"" << name << "\":" << (text ? "\"" + value + "\"" : value);
      first = false;
    }
    line << "}";
  } else {
    bool first = true;
    for (const auto& [name, value] : fields) {
      line << (first ? "" : " ") << name << "=" << value;
      first = false;
    }
  }
  std::cout << line.str() << std::endl;
  // Scripts can tell a run with errors by the exit code, though the statistics are printed in
  // either case.
  return total.errors == 0 ? 0 : 1;
}
