// Fuzzes the key-script reader with arbitrary bytes: it must accept or refuse every text
// without crashing, and what it accepts must be events the window can deliver.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "device/key_script.h"

namespace {

bool Deliverable(const ScriptEvent& ev, std::size_t size) {
  if (ev.position < 1 || static_cast<std::size_t>(ev.position) > size) return false;
  switch (ev.kind) {
    case ScriptEventKind::kClick:
    case ScriptEventKind::kRightClick:
    case ScriptEventKind::kMiddleClick:
    case ScriptEventKind::kMove:
      return ev.x >= 0 && ev.x <= 0xFFFF && ev.y >= 0 && ev.y <= 0xFFFF;
    case ScriptEventKind::kResize:
      return ev.x >= 1 && ev.x <= 16384 && ev.y >= 1 && ev.y <= 16384;
    case ScriptEventKind::kSnap:
      return !ev.file.empty();
    default:
      return true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptEvent> events;
  KeyScriptError error;
  if (ParseKeyScript(script, events, error)) {
    for (const ScriptEvent& ev : events)
      if (!Deliverable(ev, size)) std::abort();
  } else {
    if (!events.empty()) std::abort();
    if (error.position < 1 || static_cast<std::size_t>(error.position) > size + 1) std::abort();
    if (DescribeScriptError(error, true).empty()) std::abort();
  }
  return 0;
}
