// Fuzzes a whole headless session: arbitrary keys, mouse events, resizes and close requests
// go to a freshly started program in a scratch directory of its own. The program must end
// normally, and after every event every field of the parameter set, the view's scales and
// centres and the cursor's position must be finite.
#include <cstddef>
#include <cstdint>

#include "support/random_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AbortUnlessSound(RunSession(SessionFromBytes(data, size, 400)));
  return 0;
}
