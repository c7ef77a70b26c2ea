// truco: the game client.
//   truco [--server URL] [--debug]         a window (--debug: the match's debug overlay)
//   truco --headless [--frames N]          no window, virtual clock
//   truco --screenshot F.png [--screen NAME] [--size WxH] [--wait S]
//   truco --lang pt|en|es ...              this run in that language (nothing stored)
//   truco --headless --autoplay [--players N] [--variant V] [--best-of B] [--seed S] [--screenshot F.png]
//   truco --headless --login guest|facebook|google [--idp-user NAME] [--autoplay ...]
//   truco --headless --flow daily|freecoins|video|buy:ITEM|open:KIND|cup [--login ...]
//   truco --headless --online --autoplay --server URL [--room NAME | --quick] [--time-scale K] ...

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "apps/cli/CommandLine.h"
#include "apps/truco/AutoplayMode.h"
#include "apps/truco/ClientApp.h"
#include "apps/truco/ClientStartup.h"
#include "apps/truco/FlowMode.h"
#include "apps/truco/OnlineMode.h"
#include "game/i18n/LocalizationManager.h"
#include "game/screens/match/TrucoDebug.h"
#include "game/state/ServiceAddress.h"
#include "platform/engine/store/DataDirectory.h"
#include "platform/engine/store/DataDirectoryLock.h"
#include "platform/net/TlsSettings.h"

// Reads the command line into option structs, applies the settings that hold for the whole process
// (service address, CA file, language, data directory), takes the data directory's lock and hands
// over to one mode, whose result becomes the exit code. The settings and the lock come first
// because the modes rely on them. The modes are tried in the order flow, sign-in, online,
// autoplay, and whatever is left goes to ClientApp.
int main(int argc, char** argv) {
  CLI::App app{"Truco"};
  truco::CommandLine::Prepare(app, "truco");
  truco::ClientOptions options;
  std::string size, server, dataDir, logFile;
  bool noLogFile = false;
  app.add_option("--screenshot", options.screenshotPath, "draw one frame headless and save it as PNG");
  app.add_option("--screen", options.screen, "screen to open (default: the first)");
  app.add_option("--size", size, "output size WxH (screenshot, window)");
  app.add_option("--wait", options.settleSeconds, "game seconds run before the screenshot (the match deals in 3)")
      ->capture_default_str();
  std::string lang;
  app.add_option("--lang", lang,
                 "interface language of this run, pt, en or es (nothing stored; default: the settings, else "
                 "$TRUCO_LANGUAGE or the system's)")
      ->check(CLI::IsMember({"pt", "en", "es"}));
  app.add_flag("--headless", options.headless, "run without a window on the virtual clock");
  app.add_option("--frames", options.frames, "stop after this many frames");
  bool autoplay = false;
  // Filled by options that several modes share: the online branch copies the match settings and
  // the seed out of it, and the flow and sign-in branches use its login part.
  truco::AutoplayModeOptions play;
  app.add_flag("--autoplay", autoplay, "with --headless: play one offline match through the screens");
  app.add_option("--players", play.match.players, "players per team (1-3)");
  app.add_option("--variant", play.match.variant, "1 Paulista, 2 Paulista clean deck, 3 Mineiro");
  app.add_option("--best-of", play.match.bestOf, "1, 3 or 5");
  // The option itself is kept, not just its value, because play.seed has a value even without
  // --seed; the count at the end of main tells the two cases apart.
  CLI::Option* seedOption =
      app.add_option("--seed", play.seed, "random seed of the run (the window draws a new one at every start)");
  std::string flow;
  app.add_option("--flow", flow,
                 "with --headless: run one economy flow through the panels (daily, freecoins, video, buy:ITEM, "
                 "open:KIND, cup) and print coins_before=X coins_after=Y items=...");
  bool online = false, quick = false;
  truco::OnlineModeOptions onlinePlay;
  app.add_flag("--online", online, "with --headless --autoplay: play one online match against the room service");
  app.add_option("--room", onlinePlay.room, "with --online: create this table, or join it when it exists");
  app.add_flag("--quick", quick, "with --online: join a random table you can afford, or create one");
  app.add_option("--time-scale", onlinePlay.timeScale, "with --online: the match's clock runs this many times faster")
      ->capture_default_str();
  std::string dropAt, quitAt;
  bool continueOnline = false;
  app.add_option("--drop-at", dropAt, "with --online: cut this client's connection at hand=H[,trick=T]");
  app.add_flag("--continue", continueOnline,
               "with --online: come back to a match under way (after --drop-at, or at --room after a loss)");
  app.add_option("--quit-at", quitAt, "with --online: leave the match for good when hand=H is dealt");
  std::string login;
  app.add_option("--login", login, "with --headless: sign in through the login screen (guest, facebook or google)")
      ->check(CLI::IsMember({"guest", "facebook", "google"}));
  app.add_option("--idp-user", play.login.idpUser,
                 "with --login: the account to pick (or make) at the local identity provider");
  app.add_option("--server", server,
                 "address of the game services, http://host:port (the game backend there; online play "
                 "finds the room service at the same address); default $TRUCO_BACKEND_URL or " +
                     std::string(truco::ServiceAddress::kDefault));
  app.add_option("--data-dir", dataDir, "where the store and the log live (default $TRUCO_DATA_DIR or XDG)");
  app.add_option("--log-file", logFile, "append the log here (default <data dir>/truco.log)");
  app.add_flag("--no-log-file", noLogFile, "log to stderr only");
  app.add_flag("--debug", options.debug, "show the match's debug overlay (not in release builds)");
  std::string caFile;
  app.add_option("--ca-file", caFile,
                 "PEM file of a private CA to trust for https:// and wss:// besides the system's")
      ->envname("TRUCO_CA_FILE")->check(CLI::ExistingFile);
  // A status of 0 or more ends the process with that exit code; a negative one means the run goes
  // on. The variables bound above hold the user's values only after this call.
  if (int status = truco::CommandLine::Parse(app, argc, argv); status >= 0) return status;
  if (!size.empty()) {
    int w = 0, h = 0;
    // Both numbers must convert: "1280x720" gives w=1280 and h=720, while "1280" converts only one
    // and is refused. Each side may be 16 to 8192, ends included. Without --size the width and
    // height keep the defaults of ClientOptions.
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 8192 || h > 8192) {
      return truco::CommandLine::UsageError(app, "--size wants WxH, e.g. 1280x720");
    }
    options.width = w;
    options.height = h;
  }
  // Written as a negated range so that a NaN, which fails every comparison, is refused too.
  if (!(options.settleSeconds >= 0 && options.settleSeconds <= 600)) {
    return truco::CommandLine::UsageError(app, "--wait wants 0 to 600 seconds");
  }
  // Has to happen before a mode is chosen, since OnlineMode::Validate asks
  // ServiceAddress::IsSet().
  if (!server.empty() && !truco::ServiceAddress::Set(server)) {
    return truco::CommandLine::UsageError(app, "--server wants http://host:port or https://host:port");
  }
  if (options.debug && truco::TrucoDebug::releaseBuild()) {
    return truco::CommandLine::UsageError(app, "--debug is not available in a release build");
  }
  if (!caFile.empty()) net::TlsSettings::SetCaFile(caFile);
  if (!lang.empty()) truco::LocalizationManager::SetRunLanguage(truco::LocalizationManager::FromCode(lang));
  // Must come before the lock, which is taken on DataDirectory::Path(); set later, the lock would
  // guard a different directory from the one the run uses.
  if (!dataDir.empty()) engine::DataDirectory::SetOverride(dataDir);
  // One client per data directory: a second would overwrite the first's store.
  const engine::DataDirectoryLock lock(engine::DataDirectory::Path());
  // The lock object lives until main returns, so it covers the whole run of the mode chosen below.
  // When it is not held, no mode starts and the exit code is 1.
  if (!lock.held()) {
    std::cerr << "truco: " << lock.error() << "\n";
    return 1;
  }
  // --no-log-file wins over --log-file: the path then stays as ClientOptions left it. This is
  // settled here because the lines below copy the path into the options of the modes.
  if (!noLogFile) options.logPath = logFile.empty() ? truco::ClientStartup::DefaultLogPath() : logFile;
  play.login.mode = truco::LoginRun::ParseMode(login);
  // The sign-in carries its own seed and log path, so they are copied before the first branch that
  // passes play.login on.
  play.login.seed = play.seed;
  play.login.logPath = options.logPath;
  if (!login.empty() && !options.headless) return truco::CommandLine::UsageError(app, "--login needs --headless");
  if (!play.login.idpUser.empty() && login.empty()) return truco::CommandLine::UsageError(app, "--idp-user needs --login");
  // Comes before the plain sign-in, so "--flow daily --login guest" runs the flow with that login
  // instead of stopping after the sign-in.
  if (!flow.empty()) {
    if (!options.headless) return truco::CommandLine::UsageError(app, "--flow needs --headless");
    if (std::string why = truco::FlowMode::Validate(flow); !why.empty()) return truco::CommandLine::UsageError(app, why);
    return truco::FlowMode::Run({flow, play.login});
  }
  // With --autoplay the sign-in is not a run of its own: play.login travels inside play to
  // AutoplayMode. --headless needs no check here, the test above has made sure of it.
  if (!login.empty() && !autoplay) return truco::LoginCommand::Run(play.login);
  if (online) {
    if (!options.headless || !autoplay) return truco::CommandLine::UsageError(app, "--online needs --headless --autoplay");
    if (!login.empty()) return truco::CommandLine::UsageError(app, "--online signs in as the guest by itself");
    onlinePlay.quick = quick;
    // The same --players, --variant and --best-of serve offline and online matches; their ranges
    // are checked for online play by config.Valid() inside OnlineMode::Validate.
    onlinePlay.config.qntPlayers = play.match.players;
    onlinePlay.config.modalidade = play.match.variant;
    onlinePlay.config.melhorDe = play.match.bestOf;
    onlinePlay.seed = play.seed;
    onlinePlay.logPath = options.logPath;
    onlinePlay.continueAfterDrop = continueOnline;
    // "hand=3,trick=2" sets dropHand 3 and dropTrick 2, and "hand=3" alone sets trick 1. ParseAt
    // refuses hand 0, so a dropHand of 0 can only mean that no drop was asked for.
    if (!dropAt.empty() && !truco::OnlineMode::ParseAt(dropAt, onlinePlay.dropHand, &onlinePlay.dropTrick))
      return truco::CommandLine::UsageError(app, "--drop-at wants hand=H or hand=H,trick=T");
    // The null trick makes ParseAt accept the hand alone: for "hand=3,trick=2" it reads 6 of the
    // 14 characters and returns false.
    if (!quitAt.empty() && !truco::OnlineMode::ParseAt(quitAt, onlinePlay.quitHand, nullptr))
      return truco::CommandLine::UsageError(app, "--quit-at wants hand=H");
    // Run validates again and would return 2 with the bare reason; asking here first turns the
    // same reason into a usage error.
    if (std::string why = truco::OnlineMode::Validate(onlinePlay); !why.empty())
      return truco::CommandLine::UsageError(app, why);
    return truco::OnlineMode::Run(onlinePlay);
  }
  // Reached only without --online, so these options are reported rather than ignored in a run that
  // would not use them.
  if (!onlinePlay.room.empty() || quick) return truco::CommandLine::UsageError(app, "--room and --quick need --online");
  if (!dropAt.empty() || !quitAt.empty() || continueOnline)
    return truco::CommandLine::UsageError(app, "--drop-at, --continue and --quit-at need --online");
  if (autoplay) {
    if (!options.headless) {
      return truco::CommandLine::UsageError(app, "--autoplay needs --headless");
    }
    play.screenshotPath = options.screenshotPath;
    play.width = options.width;
    play.height = options.height;
    play.logPath = options.logPath;
    play.debug = options.debug;
    return truco::AutoplayMode::Run(play);
  }
  // Passed on only when --seed was given. Copying play.seed every time would start each window
  // with the same default seed instead of a new one.
  if (seedOption->count() > 0) options.seed = play.seed;
  return truco::ClientApp(options).Run();
}
