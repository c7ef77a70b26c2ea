/*
 * Plays a batch of matches and returns one outcome for each, stored by match index, so the order
 * in which they finish does not matter. A match runs either on the bare rules table or inside a
 * full engine scene, and both ways report to a SimObserver. Its seed comes from the run's seed and
 * its index alone, not from the worker that plays it. Bare matches are shared among threads;
 * engine matches with several jobs go to forked processes, which send their results back through
 * pipes as length-prefixed frames. Options are expected to have passed Validate first.
 */
#include "apps/truco-sim/SimRunner.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>

#include "game/match/EngineRandomSource.h"
#include "game/match/MatchObserverSink.h"
#include "game/screens/match/MatchScene.h"
#include "game/match/TrucoController.h"
#include "game/screens/match/MatchView.h"
#include "platform/engine/core/Debug.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Random.h"

namespace truco {

// Returns the message for the first setting that fails, or an empty text when all pass.
std::string SimRunner::Validate(const SimOptions& o) {
  if (o.matches < 1) return "--matches must be at least 1";
  if (!MatchConfig::ValidQntPlayers(o.players)) return "--players must be 1, 2 or 3";
  if (!MatchConfig::ValidModalidade(o.variant)) return "--variant must be 1, 2 or 3";
  if (!MatchConfig::ValidMelhorDe(o.bestOf)) return "--best-of must be 1, 3 or 5";
  if (o.jobs < 1 || o.jobs > 256) return "--jobs must be between 1 and 256";
  if (std::string bots = o.bots.Validate(o.engine || o.timed); !bots.empty()) return bots;
  const int deckSize = MatchConfig::DeckSize(o.variant);
  for (const auto& deal : o.deals) {
    // An ordering may be longer than the deck, as RunStateMatch copies just the first deck-size
    // entries, but the surplus entries must still be in range.
    if (int(deal.size()) < deckSize)
      return "--deal: every ordering needs " + std::to_string(deckSize) + " entries for this variant";
    for (int v : deal)
      if (v < 0 || v >= deckSize) return "--deal: entries must lie in 0.." + std::to_string(deckSize - 1);
  }
  return {};
}

// Semicolons part the deals and commas their entries: "2,0,1;1,2,0" gives two orderings of three.
// Empty deals are skipped. Ranges and lengths are left to Validate, which knows the variant. After
// a failure, out still holds the deals read before the bad one.
bool SimRunner::ParseDeals(const std::string& text, std::vector<std::vector<int>>& out, std::string& error) {
  out.clear();
  std::stringstream all(text);
  std::string one;
  while (std::getline(all, one, ';')) {
    if (one.empty()) continue;
    std::vector<int> ordering;
    std::stringstream items(one);
    std::string item;
    while (std::getline(items, item, ',')) {
      try {
        size_t used = 0;
        int v = std::stoi(item, &used);
        // stoi stops at the first character that is no digit, so the rest is checked here: "7 "
        // passes, "7x" does not. The throw lands in the same handler as stoi's own exceptions for
        // text without a number or one too large.
        if (used != item.size() && item.find_first_not_of(" ", used) != std::string::npos) throw 0;
        ordering.push_back(v);
      } catch (...) {
        error = "--deal: '" + item + "' is not a number";
        return false;
      }
    }
    out.push_back(std::move(ordering));
  }
  return true;
}

// Unsigned arithmetic wraps, so overflow is well defined here. The multipliers are odd and the
// shift steps can be undone, so two different indexes of one run cannot get the same seed. The
// added 1 makes match 0 move away from the plain seed too.
std::uint64_t SimRunner::MatchSeed(std::uint64_t seed, int matchIndex) {
  std::uint64_t z = seed + 0x9e3779b97f4a7c15ULL * std::uint64_t(matchIndex + 1);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

MatchOutcome SimRunner::RunMatch(const SimOptions& o, int matchIndex) {
  return o.engine ? RunEngineMatch(o, matchIndex) : RunStateMatch(o, matchIndex);
}

MatchOutcome SimRunner::RunStateMatch(const SimOptions& o, int matchIndex) {
  MatchConfig config;
  config.modalidade = o.variant;
  config.qntPlayers = o.players;
  config.melhorDe = o.bestOf;
  std::vector<DeckOrdering> forced;
  for (const auto& deal : o.deals) {
    DeckOrdering d;
    d.size = std::uint8_t(config.DeckSize());
    for (int i = 0; i < d.size && i < int(deal.size()); ++i) d.order[i] = std::uint8_t(deal[i]);
    forced.push_back(d);
  }
  // Match numbers in the lines start at 1, while seeds and outcomes use the index from 0.
  SimObserver observer(matchIndex + 1, o.bestOf, o.events);
  MatchObserverSink sink(observer);
  engine::Random generator(MatchSeed(o.seed, matchIndex));
  EngineRandomSource random(generator);
  OfflineTable table(config, random);
  table.forcedOrderings = forced;
  table.sink = &sink;
  // Built after the table it is given and therefore destroyed before it.
  const SimSearchSeats searchSeats(o.bots, table, MatchSeed(o.seed, matchIndex));
  // A match is a few hundred hands at the very most; far beyond that it hangs.
  for (long steps = 0; steps < 2000000 && table.Step(); ++steps) {
  }
  // Errors and search counts must be in before the return below, which copies the counts; anything
  // added later would be lost.
  if (table.refusals()) observer.Broken("a seat's choice was refused by the rules");
  observer.Finish(table.state.IsOver());
  searchSeats.AddCounts(observer.counts);
  return {observer.counts, std::move(observer.events)};
}

MatchOutcome SimRunner::RunEngineMatch(const SimOptions& o, int matchIndex) {
  SimObserver observer(matchIndex + 1, o.bestOf, o.events);
  // The count belongs to the whole process, so this match's share is the difference between two
  // readings. That holds because RunAll plays no two engine matches at once in one process.
  const std::uint64_t errorsBefore = engine::Debug::ErrorCount();
  bool finished = false;
  {
    engine::EngineOptions eo;
    // The rules draw from the match's seed; the engine (looks) from another.
    eo.seed = ~MatchSeed(o.seed, matchIndex);
    // The engine and the scene live in an inner block, so they are gone before the errors are
    // counted below, and errors logged while they shut down are included. The observer stands
    // outside it because the scene keeps reporting to it.
    engine::Engine engine(std::move(eo));
    MatchSceneOptions so;
    so.fastMode = !o.timed;
    so.observer = &observer;
    so.autoPlayer = true;
    so.forcedOrderings = o.deals;
    // The same seed that RunStateMatch gives its generator for this index.
    so.rulesSeed = MatchSeed(o.seed, matchIndex);
    so.settings = MatchSettings{.qntPlayers = o.players, .melhorDe = o.bestOf, .modalidade = o.variant, .campanha = 0};
    MatchScene scene = MatchScene::Build(so);
    MatchView::Attach(scene);
    // A match is a few hundred hands at the very most; far beyond that it hangs.
    const double dt = o.timed ? 1.0 / 60 : o.frameSeconds;
    // The step limit is divided by the step length, so the simulated time allowed is the same for
    // any frame length: at 1/60 it comes to about 120 million steps.
    finished = engine.StepUntil([&] { return scene.trucoController->matchOver(); }, long(2e6 / dt), dt);
  }
  observer.Finish(finished);
  observer.counts.errors += std::int64_t(engine::Debug::ErrorCount() - errorsBefore);
  return {observer.counts, std::move(observer.events)};
}

namespace {

bool WriteAll(int fd, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    // A write to a pipe may take only part of the data, so the offset moves on by what was taken.
    // An interrupted call is tried again; other failures end the worker's run.
    ssize_t n = write(fd, data.data() + off, data.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    off += size_t(n);
  }
  return true;
}

// Frames between a worker and the parent: "<index> <counts-len> <events-len>\n" then both texts.
std::string Frame(int index, const MatchOutcome& out) {
  const std::string counts = out.counts.Serialize();
  // The lengths are needed because the events hold line breaks themselves. For match 4 with 35
  // bytes of counts and 120 of events the head is "4 35 120", followed by exactly 155 bytes.
  return std::to_string(index) + " " + std::to_string(counts.size()) + " " + std::to_string(out.events.size()) +
         "\n" + counts + out.events;
}

// Pulls every complete frame out of `buffer`.
void TakeFrames(std::string& buffer, std::vector<MatchOutcome>& outcomes, int& done) {
  for (;;) {
    size_t nl = buffer.find('\n');
    if (nl == std::string::npos) return;
    std::istringstream head(buffer.substr(0, nl));
    int index = 0;
    size_t countsLen = 0, eventsLen = 0;
    head >> index >> countsLen >> eventsLen;
    // A read can end in the middle of a frame. The buffer is then left whole, head included, and
    // is parsed again once more bytes have come.
    if (buffer.size() < nl + 1 + countsLen + eventsLen) return;
    MatchOutcome out;
    out.counts = SimCounts::Parse(buffer.substr(nl + 1, countsLen));
    out.events = buffer.substr(nl + 1 + countsLen, eventsLen);
    if (index >= 0 && index < int(outcomes.size())) outcomes[index] = std::move(out);
    done++;
    buffer.erase(0, nl + 1 + countsLen + eventsLen);
  }
}

}  // namespace

std::vector<MatchOutcome> SimRunner::RunAll(const SimOptions& o, const std::function<void(int)>& progress) {
  std::vector<MatchOutcome> outcomes(o.matches);
  // No more workers than matches, so each one has something to play.
  const int jobs = std::min(o.jobs, o.matches);
  if (!o.engine && jobs > 1) {
    // The pure state shares nothing between matches: one thread per job,
    // each taking the next match; progress is reported from the caller's
    // thread only, under the lock.
    std::atomic<int> next{0};
    std::mutex lock;
    int done = 0;
    std::vector<std::thread> threads;
    for (int w = 0; w < jobs; ++w)
      threads.emplace_back([&] {
        // The atomic increment gives each index to one thread only. The match is played outside
        // the lock, so threads wait for each other only while storing a result.
        for (int i = next++; i < o.matches; i = next++) {
          MatchOutcome out = RunStateMatch(o, i);
          std::lock_guard guard(lock);
          outcomes[i] = std::move(out);
          done++;
        }
      });
    int reported = 0;
    // Without a progress function this loop is skipped and the joins below do the waiting.
    while (progress) {
      {
        std::lock_guard guard(lock);
        if (done != reported) progress(reported = done);
        if (reported == o.matches) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (auto& t : threads) t.join();
    return outcomes;
  }
  // One job plays in the calling process, for bare and engine matches alike, without threads or
  // pipes.
  if (jobs <= 1) {
    for (int i = 0; i < o.matches; ++i) {
      outcomes[i] = RunMatch(o, i);
      if (progress) progress(i + 1);
    }
    return outcomes;
  }
  struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string buffer;
  };
  std::vector<Worker> workers(jobs);
  // The workers' own failures count as errors of the run (the first match's).
  auto failed = [&](const std::string& what) {
    engine::Debug::LogError(what);
    outcomes[0].counts.errors++;
  };
  for (int w = 0; w < jobs; ++w) {
    int fds[2];
    if (pipe(fds) != 0) {
      failed(std::string("truco-sim: pipe failed: ") + std::strerror(errno));
      return outcomes;
    }
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      // The matches are dealt out in strides: with 10 matches and 3 jobs, worker 1 plays 1, 4 and
      // 7.
      for (int i = w; i < o.matches; i += jobs)
        if (!WriteAll(fds[1], Frame(i, RunMatch(o, i)))) _exit(2);
      close(fds[1]);
      // _exit leaves out the exit handlers and buffered output copied from the parent, which would
      // otherwise run or be written twice.
      _exit(0);
    }
    // The parent must close its copy of the write end, or reading would never reach the end of the
    // stream and the loop below would not finish.
    close(fds[1]);
    workers[w].pid = pid;
    workers[w].fd = fds[0];
  }
  int done = 0, open = jobs;
  char chunk[1 << 16];
  while (open > 0) {
    // Rebuilt each round so that closed pipes drop out. After an interrupted poll the revents are
    // still zero, so nothing is read and the loop simply polls again.
    std::vector<pollfd> polls;
    for (auto& w : workers)
      if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
    if (poll(polls.data(), polls.size(), -1) < 0 && errno != EINTR) break;
    for (auto& p : polls) {
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      for (auto& w : workers) {
        if (w.fd != p.fd) continue;
        ssize_t n = read(w.fd, chunk, sizeof chunk);
        if (n > 0) {
          w.buffer.append(chunk, size_t(n));
          TakeFrames(w.buffer, outcomes, done);
          if (progress) progress(done);
        } else if (n == 0 || errno != EINTR) {
          // Reached at the end of the stream or on a real read error; an interrupted read leaves
          // the pipe open for the next round.
          close(w.fd);
          w.fd = -1;
          open--;
        }
      }
    }
  }
  for (auto& w : workers) {
    int status = 0;
    // Waiting comes after the pipes are drained: a worker blocked on a full pipe could not exit,
    // and waiting for it first would hang both sides.
    waitpid(w.pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed("truco-sim: a worker process failed");
  }
  // Counts the frames that arrived, so a worker that died midway is noticed here too; the matches
  // it did not send keep outcomes of zero.
  if (done != o.matches) failed("truco-sim: matches lost by the workers");
  return outcomes;
}

}  // namespace truco
