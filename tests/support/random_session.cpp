#include "support/random_session.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "app/nozzle_params.h"
#include "app/program.h"
#include "app/startup.h"
#include "base/codepage.h"
#include "device/headless_backend.h"
#include "device/program_window.h"

namespace {

// Characters a user types most: digits and the keys of entry and the menus, view commands,
// and a few Cyrillic letters (code page 1251).
constexpr char kTyped[] =
    "0123456789012345.,-[] yYnN~ABCDEFGHIJKLMNOPQRSTUVWXYZ+-!@$*"
    "\xE0\xE1\xF4\xFE\xC1\xDE";
constexpr std::size_t kTypedCount = sizeof(kTyped) - 1;

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{640, 480}, {320, 200}, {800, 600}, {1024, 768}, {1920, 1080}};

// One event from up to three bytes; next() gives 0 once the bytes are used up.
template <class Next>
ScriptEvent MakeEvent(Next next, const Size& size) {
  ScriptEvent ev;
  const std::uint8_t b = next();
  if (b < 150) {
    ev.kind = ScriptEventKind::kType;
    ev.byte = static_cast<KeyCode>(kTyped[b % kTypedCount]);
  } else if (b < 200) {
    ev.kind = ScriptEventKind::kKey;
    ev.key = static_cast<WindowKey>(1 + (b - 150) % 14);
    const std::uint8_t m = next();
    ev.letter = static_cast<char>('A' + m % 26);
    ev.mods.ctrl = m & 0x20;
    ev.mods.shift = m & 0x40;
    ev.mods.alt = (m & 0x80) && (m & 0x1F) == 0;
  } else if (b < 224) {
    static constexpr ScriptEventKind kPointed[] = {
        ScriptEventKind::kClick, ScriptEventKind::kRightClick, ScriptEventKind::kMiddleClick,
        ScriptEventKind::kMove};
    ev.kind = kPointed[b % 4];
    ev.x = next() * size.w / 256;
    ev.y = next() * size.h / 256;
  } else if (b < 236) {
    ev.kind = b & 1 ? ScriptEventKind::kWheelUp : ScriptEventKind::kWheelDown;
  } else if (b < 252) {
    ev.kind = ScriptEventKind::kResize;
    ev.x = 1 + next() * 8;
    ev.y = 1 + next() * 6;
  } else {
    ev.kind = ScriptEventKind::kClose;
    ev.yes = b == 255;
  }
  return ev;
}

// The headless backend's wait, with the check of the set after each delivered event.
struct Watch {
  void (*deliver)(int) = nullptr;
  SessionOutcome* outcome = nullptr;
};
Watch Watched;

void CheckedWait(int timeoutMs) {
  Watched.deliver(timeoutMs);
  ++Watched.outcome->eventsDelivered;
  if (!ParamSetIsFinite()) Watched.outcome->setStayedFinite = false;
}

struct SessionEnded {
  int code;
};

// A fresh, empty directory for the session, removed afterwards with whatever it wrote.
class ScratchDirectory {
 public:
  ScratchDirectory() : home_(std::filesystem::current_path()) {
    char pattern[] = "/tmp/nozzle-session.XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
    path_ = pattern;
  }
  // The caller's own paths (a fuzzer's corpus) are relative to where it started.
  ~ScratchDirectory() {
    if (chdir(home_.c_str()) != 0) std::abort();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::filesystem::path home_;
  std::string path_;
};

// The braced name of a key event, modifiers first.
std::string KeyName(const ScriptEvent& ev) {
  static constexpr const char* kNames[] = {"F1",   "Left",      "Right", "Up",   "Down",
                                           "PgUp", "PgDn",      "Home",  "End",  "Enter",
                                           "Esc",  "Backspace", "Tab",   "Space"};
  std::string name;
  if (ev.mods.ctrl) name += "Ctrl+";
  if (ev.mods.shift) name += "Shift+";
  if (ev.mods.alt) name += "Alt+";
  // A letter without Ctrl or Alt gives no code, as F1 does.
  if (ev.key == WindowKey::kLetter)
    return ev.mods.ctrl || ev.mods.alt ? name + ev.letter : name + "F1";
  return name + kNames[static_cast<int>(ev.key)];
}

std::string EventScript(const ScriptEvent& ev) {
  const std::string at = " " + std::to_string(ev.x) + " " + std::to_string(ev.y) + "}";
  switch (ev.kind) {
    case ScriptEventKind::kType:
      if (ev.byte == '{') return "{{";
      if (ev.byte == '}') return "}}";
      return cp::Cp1251ToUtf8(std::string(1, static_cast<char>(ev.byte)));
    case ScriptEventKind::kKey:
      return "{" + KeyName(ev) + "}";
    case ScriptEventKind::kClick:
      return "{Click" + at;
    case ScriptEventKind::kRightClick:
      return "{RightClick" + at;
    case ScriptEventKind::kMiddleClick:
      return "{MiddleClick" + at;
    case ScriptEventKind::kMove:
      return "{Move" + at;
    case ScriptEventKind::kWheelUp:
      return "{WheelUp}";
    case ScriptEventKind::kWheelDown:
      return "{WheelDown}";
    case ScriptEventKind::kResize:
      return "{Resize" + at;
    case ScriptEventKind::kClose:
      return ev.yes ? "{Close}{Yes}" : "{Close}{No}";
    case ScriptEventKind::kSnap:
      return "{Snap " + ev.file + "}";
  }
  return {};
}

}  // namespace

std::string SessionScript(const RandomSession& session) {
  std::string script;
  std::size_t column = 0;
  for (const ScriptEvent& ev : session.events) {
    const std::string text = EventScript(ev);
    script += text;
    column += text.size();
    if (column > 90) {
      script += "\n";
      column = 0;
    }
  }
  return script + "\n";
}

bool ParamSetIsFinite() {
  for (const ParamField& f : ParamFields())
    if (f.real && !std::isfinite(Nozzle.*f.real)) return false;
  return true;
}

RandomSession SessionFromBytes(const std::uint8_t* data, std::size_t size, std::size_t maxEvents) {
  std::size_t at = 0;
  auto next = [&] { return at < size ? data[at++] : std::uint8_t{0}; };
  RandomSession session;
  const Size window = kSizes[next() % std::size(kSizes)];
  session.width = window.w;
  session.height = window.h;
  while (at < size && session.events.size() < maxEvents)
    session.events.push_back(MakeEvent(next, window));
  return session;
}

RandomSession SessionFromSeed(std::uint64_t seed, std::size_t count) {
  std::mt19937_64 random(seed);
  auto next = [&] { return static_cast<std::uint8_t>(random() >> 56); };
  RandomSession session;
  const Size window = kSizes[3];
  session.width = window.w;
  session.height = window.h;
  while (session.events.size() < count) {
    const ScriptEvent ev = MakeEvent(next, window);
    const bool ends = (ev.kind == ScriptEventKind::kType && ev.byte == '~') ||
                      (ev.kind == ScriptEventKind::kClose && ev.yes);
    if (!ends) session.events.push_back(ev);
  }
  return session;
}

SessionOutcome RunSession(const RandomSession& session) {
  SessionOutcome outcome;
  ScratchDirectory scratch;
  StartModules();
  SetDefaultParams();
  HeadlessConfig config;
  config.width = session.width;
  config.height = session.height;
  config.events = session.events;
  InstallHeadlessBackend(std::move(config));
  Watched = {Window.backend.Wait, &outcome};
  Window.backend.Wait = CheckedWait;
  Window.ExitProcess = [](int code) { throw SessionEnded{code}; };
  try {
    outcome.exitCode = RunInteractive(ProgramOptions{});
  } catch (const SessionEnded& end) {
    outcome.exitCode = end.code;
  }
  if (!ParamSetIsFinite()) outcome.setStayedFinite = false;
  return outcome;
}
