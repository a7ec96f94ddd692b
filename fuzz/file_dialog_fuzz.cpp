// Fuzzes the file dialog with directory trees from outside: files and directories of any name
// (any bytes but "/" and NUL, up to the longest name the file system takes) and any contents
// (the first line is listed as the file's comment, and Enter loads the file as a parameter
// file) in the session's scratch directory, then the keys of the dialog: Tab between files and
// directories, the arrows and pages, Enter into directories and on files, Esc. The program
// must end normally with every field of the parameter set finite.
//
// Input: entries separated by a 0 byte, each a kind byte (odd: a directory), a name up to a 1
// byte, then the contents; after a 0 0 pair, the keys, one a byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/random_session.h"

namespace {

constexpr std::size_t kMostFiles = 40;

ScriptEvent Key(WindowKey key) {
  ScriptEvent ev;
  ev.kind = ScriptEventKind::kKey;
  ev.key = key;
  return ev;
}

ScriptEvent Typed(char c) {
  ScriptEvent ev;
  ev.kind = ScriptEventKind::kType;
  ev.byte = static_cast<KeyCode>(static_cast<unsigned char>(c));
  return ev;
}

// One dialog key from a byte.
ScriptEvent DialogKey(std::uint8_t b) {
  static constexpr WindowKey kKeys[] = {
      WindowKey::kTab,    WindowKey::kEnter, WindowKey::kLeft,   WindowKey::kRight,
      WindowKey::kUp,     WindowKey::kDown,  WindowKey::kPageUp, WindowKey::kPageDown,
      WindowKey::kEscape, WindowKey::kHome,  WindowKey::kEnd};
  if (b < 200) return Key(kKeys[b % std::size(kKeys)]);
  return Typed("12Yy 0"[b % 6]);  // back into the dialog from the menus, answers to questions
}

std::string SafeName(std::string_view name) {
  std::string out;
  for (char c : name)
    if (c != '/' && c != '\0') out += c;
  if (out.empty() || out == "." || out == "..") out += "_";
  return out.substr(0, 255);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  RandomSession session;
  session.width = 640;
  session.height = 480;
  std::size_t at = 0;
  std::string dir;  // entries after a directory go into it, one level deep
  while (at < in.size() && session.files.size() < kMostFiles) {
    const std::size_t end = std::min(in.find('\0', at), in.size());
    const std::string_view entry = in.substr(at, end - at);
    at = end + 1;
    if (entry.empty()) break;
    const std::size_t cut = std::min(entry.find('\x01', 1), entry.size());
    const std::string name = SafeName(entry.substr(1, cut - 1));
    const std::string contents(entry.substr(std::min(cut + 1, entry.size())));
    if (entry[0] & 1) {
      dir = name + "/";
      session.files.emplace_back(dir, "");
    } else {
      session.files.emplace_back((entry[0] & 2 ? dir : "") + name, contents);
    }
  }
  // The help, the file menu's load, then the dialog's keys; the end of the keys ends the run.
  session.events = {Key(WindowKey::kEnter), Typed('1'), Typed('2')};
  for (; at < in.size() && session.events.size() < 120; ++at)
    session.events.push_back(DialogKey(static_cast<std::uint8_t>(in[at])));
  AbortUnlessSound(RunSession(session));
  return 0;
}
