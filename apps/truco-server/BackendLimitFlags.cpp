/*
 * Binds the fields of a BackendOptions to command-line flags and environment variables. Nothing is
 * assigned here: CLI11 keeps references and writes the fields when the app is parsed, so options
 * must outlive that call. A flag on the command line wins over its variable, and a field that
 * neither names keeps the value it had.
 */
#include "apps/truco-server/BackendLimitFlags.h"

#include <CLI/CLI.hpp>

#include "platform/cloud/server/BackendService.h"

void AddBackendLimitFlags(CLI::App& app, cloud::BackendOptions& options) {
  // Shared by the limits for which zero makes no sense: 1 to 2^40 (1,099,511,627,776). A 0 or a
  // negative number ends parsing with a usage error.
  const auto positive = CLI::Range(1LL, 1LL << 40);
  app.add_option("--max-body", options.maxBodyBytes, "largest request body in bytes")
      ->envname("TRUCO_MAX_BODY")->check(positive);
  app.add_option("--max-user-data-keys", options.maxUserDataKeys, "user data keys an account may keep")
      ->envname("TRUCO_MAX_USER_DATA_KEYS")->check(positive);
  app.add_option("--max-user-data-value", options.maxUserDataValueBytes, "largest user data value in bytes")
      ->envname("TRUCO_MAX_USER_DATA_VALUE")->check(positive);
  app.add_option("--support-per-address", options.support.perAddressPerHour,
                 "support messages one address may send per hour")
      ->envname("TRUCO_SUPPORT_PER_ADDRESS")->check(positive);
  app.add_option("--support-per-account", options.support.perAccountPerHour,
                 "support messages one account may send per hour")
      ->envname("TRUCO_SUPPORT_PER_ACCOUNT")->check(positive);
  app.add_option("--support-max-bytes", options.support.maxTotalBytes,
                 "total size of the stored support messages in bytes")
      ->envname("TRUCO_SUPPORT_MAX_BYTES")->check(positive);
  // Zero passes the check as a request for an automatic size; main replaces it with a real number
  // before the backend is built.
  app.add_option("--database-pool", options.postgresPoolSize,
                 "PostgreSQL connections (0: one per hardware thread or per --threads, whichever is more, at most 64)")
      ->envname("TRUCO_DATABASE_POOL")->check(CLI::Range(0, 1024));
  // The upper bound, 3600000 ms, is one hour. Zero is let through because it selects the default
  // for the database in use.
  app.add_option("--session-cache-ms", options.sessionCacheMs,
                 "how long a node trusts a session it read (0: 60000 on SQLite, 2000 on PostgreSQL)")
      ->envname("TRUCO_SESSION_CACHE_MS")->check(CLI::Range(0LL, 3600000LL));
  app.add_option("--match-report-window-ms", options.matches.reportWindowMs,
                 "once one player reported a match's result, how long the others have to report it")
      ->envname("TRUCO_MATCH_REPORT_WINDOW_MS")->check(positive);
  app.add_option("--match-timeout-ms", options.matches.matchTimeoutMs,
                 "a staked match with no report for this long is abandoned and its stakes refunded")
      ->envname("TRUCO_MATCH_TIMEOUT_MS")->check(positive);
  app.add_option("--match-max-open", options.matches.maxOpenMatchesPerAccount,
                 "unsettled matches one account may hold stakes in")
      ->envname("TRUCO_MATCH_MAX_OPEN")->check(positive);
  // Unlike the neighbouring match limits this one accepts 0, so it has a range of its own instead
  // of the shared one.
  app.add_option("--match-house-wins-per-day", options.matches.houseWinsPerDay,
                 "wins of a lone player against bots, per account and day, the house adds its stake to")
      ->envname("TRUCO_MATCH_HOUSE_WINS_PER_DAY")->check(CLI::Range(0LL, 1LL << 40));
  app.add_option("--match-sweep-ms", options.matchSweepMs, "how often abandoned matches are refunded")
      ->envname("TRUCO_MATCH_SWEEP_MS")->check(positive);
  app.add_option("--support-field-bytes", options.maxSupportFieldBytes, "longest support form field in bytes")
      ->envname("TRUCO_SUPPORT_FIELD_BYTES")->check(positive);
}
