// A long random session through the headless program: menus, number and text entry, view
// commands, mouse, resizes and close requests, with files written into a scratch directory.
// The program must take every event, end normally and keep every field of the parameter set
// finite; under AddressSanitizer the run must also end without a leak report.
//
// NOZZLE_SOAK_EVENTS sets the number of events (20 000 by default); the long runs are
//   NOZZLE_SOAK_EVENTS=100000 build/asan/soak_test
//   NOZZLE_SOAK_EVENTS=20000 valgrind --error-exitcode=1 build/release/soak_test
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "support/random_session.h"

namespace {

std::size_t SoakEvents() {
  const char* text = std::getenv("NOZZLE_SOAK_EVENTS");
  const long n = text ? std::atol(text) : 20000;
  return n > 0 ? static_cast<std::size_t>(n) : 20000;
}

// Each run's events are written as a key script before it starts, so that a run that fails or
// hangs can be replayed with nozzle itself.
void KeepScript(const RandomSession& session) {
  std::FILE* f = std::fopen("soak_session.keys", "wb");
  if (!f) return;
  const std::string script = SessionScript(session);
  std::fwrite(script.data(), 1, script.size(), f);
  std::fclose(f);
  std::printf("run of %zu events at %dx%d, keys in soak_session.keys\n", session.events.size(),
              session.width, session.height);
}

// A session that the user ends through the menus (the file menu's exit, a confirmed close)
// is followed by the next one, until all events have been delivered.
TEST(Soak, EveryEventIsTakenAndTheSetStaysFinite) {
  const std::size_t total = SoakEvents();
  std::size_t delivered = 0;
  int runs = 0;
  std::map<std::string, int> files;
  while (delivered < total) {
    const RandomSession session = SessionFromSeed(20261220 + runs, total - delivered);
    KeepScript(session);
    const SessionOutcome outcome = RunSession(session);
    ++runs;
    EXPECT_TRUE(EndedNormally(outcome)) << "run " << runs << " ended with " << outcome.exitCode;
    EXPECT_TRUE(outcome.setStayedFinite) << "run " << runs;
    EXPECT_TRUE(outcome.viewStayedFinite) << "run " << runs;
    for (const auto& [ext, n] : outcome.filesLeft) files[ext] += n;
    if (!EndedNormally(outcome) || !outcome.setStayedFinite || !outcome.viewStayedFinite) break;
    delivered += outcome.eventsDelivered > 0 ? outcome.eventsDelivered : 1;
  }
  std::printf("%zu events in %d run(s); files left:", delivered, runs);
  for (const auto& [ext, n] : files) std::printf(" %s %d", ext.c_str(), n);
  std::printf("\n");
  // Long enough a session saves, exports and prints: every kind of file was written.
  if (total >= 5000) {
    for (const char* ext : {".SOP", ".UGF", ".GEO", ".DXF", ".PDF"})
      EXPECT_GT(files[ext], 0) << "no " << ext << " file was written";
  }
}

}  // namespace
