// Fuzzes a whole headless session: arbitrary keys, mouse events, resizes and close requests
// go to a freshly started program in a scratch directory of its own. After every event the
// program must still be running its loop and every field of the parameter set must be finite.
//
// Each input is read as a size choice followed by events of one to three bytes each.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/nozzle_params.h"
#include "app/program.h"
#include "app/startup.h"
#include "device/headless_backend.h"
#include "device/program_window.h"

namespace {

constexpr std::size_t kMaxEvents = 400;

// Characters a user types most: digits and the keys of entry and the menus, view commands,
// and a few Cyrillic letters (code page 1251), "~" among them once.
constexpr char kTyped[] =
    "0123456789012345.,-[] yYnN~ABCDEFGHIJKLMNOPQRSTUVWXYZ+-!@$*"
    "\xE0\xE1\xF4\xFE\xC1\xDE";

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{640, 480}, {320, 200}, {800, 600}, {1024, 768}, {1920, 1080}};

struct SessionEnded {
  int code;
};

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

ScriptEvent NextEvent(Bytes& in, const Size& size) {
  ScriptEvent ev;
  const std::uint8_t b = in.next();
  if (b < 150) {
    ev.kind = ScriptEventKind::kType;
    ev.byte = static_cast<KeyCode>(kTyped[b % (sizeof(kTyped) - 1)]);
  } else if (b < 200) {
    ev.kind = ScriptEventKind::kKey;
    ev.key = static_cast<WindowKey>(1 + (b - 150) % 14);
    const std::uint8_t m = in.next();
    ev.letter = static_cast<char>('A' + m % 26);
    ev.mods.ctrl = m & 0x20;
    ev.mods.shift = m & 0x40;
    ev.mods.alt = m & 0x80 && (m & 0x1F) == 0;
  } else if (b < 224) {
    static constexpr ScriptEventKind kPointed[] = {
        ScriptEventKind::kClick, ScriptEventKind::kRightClick, ScriptEventKind::kMiddleClick,
        ScriptEventKind::kMove};
    ev.kind = kPointed[b % 4];
    ev.x = in.next() * size.w / 256;
    ev.y = in.next() * size.h / 256;
  } else if (b < 236) {
    ev.kind = b & 1 ? ScriptEventKind::kWheelUp : ScriptEventKind::kWheelDown;
  } else if (b < 252) {
    ev.kind = ScriptEventKind::kResize;
    ev.x = 1 + in.next() * 8;
    ev.y = 1 + in.next() * 6;
  } else {
    ev.kind = ScriptEventKind::kClose;
    ev.yes = b == 255;
  }
  return ev;
}

bool SetIsFinite() {
  for (const ParamField& f : ParamFields())
    if (f.real && !std::isfinite(Nozzle.*f.real)) return false;
  return true;
}

// The headless backend's wait with the checks after each delivered event.
void (*DeliverNext)(int) = nullptr;
void CheckedWait(int timeoutMs) {
  DeliverNext(timeoutMs);
  if (!SetIsFinite()) {
    std::fprintf(stderr, "a field of the parameter set is not finite\n");
    std::abort();
  }
}

// A fresh, empty directory for each session, removed afterwards with whatever it wrote.
class ScratchDirectory {
 public:
  ScratchDirectory() : home_(std::filesystem::current_path()) {
    char pattern[] = "/tmp/nozzle-fuzz.XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
    path_ = pattern;
  }
  // The fuzzer's own paths (corpus, artifacts) are relative to where it started.
  ~ScratchDirectory() {
    if (chdir(home_.c_str()) != 0) std::abort();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::filesystem::path home_;
  std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const Size window = kSizes[in.next() % std::size(kSizes)];
  HeadlessConfig config;
  config.width = window.w;
  config.height = window.h;
  while (!in.empty() && config.events.size() < kMaxEvents)
    config.events.push_back(NextEvent(in, window));

  ScratchDirectory scratch;
  StartModules();
  SetDefaultParams();
  InstallHeadlessBackend(std::move(config));
  DeliverNext = Window.backend.Wait;
  Window.backend.Wait = CheckedWait;
  Window.ExitProcess = [](int code) { throw SessionEnded{code}; };
  try {
    RunInteractive(ProgramOptions{});
  } catch (const SessionEnded& end) {
    if (end.code != 0) std::abort();
  }
  if (!SetIsFinite()) std::abort();
  return 0;
}
