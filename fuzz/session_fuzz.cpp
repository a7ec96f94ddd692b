// Fuzzes a whole headless session: arbitrary keys, mouse events, resizes and close requests
// go to a freshly started program in a scratch directory of its own. The program must end
// normally, and after every event every field of the parameter set must be finite.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/random_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const SessionOutcome outcome = RunSession(SessionFromBytes(data, size, 400));
  if (!outcome.setStayedFinite) {
    std::fprintf(stderr, "a field of the parameter set became NaN or infinite\n");
    std::abort();
  }
  if (!EndedNormally(outcome)) {
    std::fprintf(stderr, "the session ended with status %d\n", outcome.exitCode);
    std::abort();
  }
  return 0;
}
