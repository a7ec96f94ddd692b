#include "device/key_script.h"

#include <array>
#include <cctype>
#include <charconv>

#include "base/codepage.h"

namespace {

struct NamedKey {
  std::string_view name;
  WindowKey key;
};

constexpr std::array<NamedKey, 15> kNamedKeys = {{
    {"Enter", WindowKey::kEnter},
    {"Esc", WindowKey::kEscape},
    {"Tab", WindowKey::kTab},
    {"Backspace", WindowKey::kBackspace},
    {"Space", WindowKey::kSpace},
    {"Left", WindowKey::kLeft},
    {"Right", WindowKey::kRight},
    {"Up", WindowKey::kUp},
    {"Down", WindowKey::kDown},
    {"PgUp", WindowKey::kPageUp},
    {"PgDn", WindowKey::kPageDown},
    {"Home", WindowKey::kHome},
    {"End", WindowKey::kEnd},
    {"Insert", WindowKey::kOther},
    {"Delete", WindowKey::kOther},
}};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Splits "Name arg1 arg2" at blanks.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

bool ParseNumber(std::string_view s, int low, int high, int& value) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc{} && end == s.data() + s.size() && value >= low && value <= high;
}

// A key name with optional modifiers, such as "Ctrl+Shift+Left" or "F1".
bool ParseKeyName(std::string_view name, ScriptEvent& ev) {
  ev.kind = ScriptEventKind::kKey;
  for (;;) {
    const std::size_t plus = name.find('+');
    if (plus == std::string_view::npos || plus + 1 == name.size()) break;
    const std::string_view mod = name.substr(0, plus);
    if (SameName(mod, "Ctrl"))
      ev.mods.ctrl = true;
    else if (SameName(mod, "Shift"))
      ev.mods.shift = true;
    else if (SameName(mod, "Alt"))
      ev.mods.alt = true;
    else
      return false;
    name.remove_prefix(plus + 1);
  }
  for (const NamedKey& k : kNamedKeys)
    if (SameName(name, k.name)) {
      ev.key = k.key;
      return true;
    }
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    if (ParseNumber(name.substr(1), 1, 12, n)) {
      ev.key = WindowKey::kOther;
      return true;
    }
  }
  // A letter is a key only with Ctrl or Alt; typed letters are written as plain characters.
  if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])) &&
      (ev.mods.ctrl || ev.mods.alt)) {
    ev.key = WindowKey::kLetter;
    ev.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return true;
  }
  return false;
}

// The event of one braced item (its text without the braces); an error message otherwise.
// isAnswer is set for {Yes}, {No} and {Save}, which are valid only right after {Close}.
std::string ParseBraced(std::string_view body, ScriptEvent& ev, bool& isAnswer) {
  const std::vector<std::string_view> words = Words(body);
  if (words.empty()) return "empty braces {}";
  const std::string_view name = words[0];
  const std::string shown = "{" + std::string(body) + "}";

  struct Pointed {
    std::string_view name;
    ScriptEventKind kind;
  };
  static constexpr std::array<Pointed, 4> kPointed = {{
      {"Click", ScriptEventKind::kClick},
      {"RightClick", ScriptEventKind::kRightClick},
      {"MiddleClick", ScriptEventKind::kMiddleClick},
      {"Move", ScriptEventKind::kMove},
  }};
  for (const Pointed& p : kPointed) {
    if (!SameName(name, p.name)) continue;
    ev.kind = p.kind;
    if (words.size() != 3 || !ParseNumber(words[1], 0, 0xFFFF, ev.x) ||
        !ParseNumber(words[2], 0, 0xFFFF, ev.y))
      return shown + " needs two client pixel coordinates, as {" + std::string(p.name) + " X Y}";
    return {};
  }
  if (SameName(name, "Resize")) {
    ev.kind = ScriptEventKind::kResize;
    if (words.size() != 3 || !ParseNumber(words[1], 1, 16384, ev.x) ||
        !ParseNumber(words[2], 1, 16384, ev.y))
      return shown + " needs a width and a height of 1 to 16384 pixels, as {Resize W H}";
    return {};
  }
  if (SameName(name, "Snap")) {
    ev.kind = ScriptEventKind::kSnap;
    std::string_view file = body.substr(name.data() - body.data() + name.size());
    while (!file.empty() && file.front() == ' ') file.remove_prefix(1);
    while (!file.empty() && file.back() == ' ') file.remove_suffix(1);
    if (file.empty()) return shown + " needs a file name, as {Snap FILE.png}";
    ev.file = std::string(file);
    return {};
  }
  if (words.size() != 1) return "unknown name " + shown;
  if (SameName(name, "WheelUp"))
    ev.kind = ScriptEventKind::kWheelUp;
  else if (SameName(name, "WheelDown"))
    ev.kind = ScriptEventKind::kWheelDown;
  else if (SameName(name, "Close"))
    ev.kind = ScriptEventKind::kClose;
  else if (SameName(name, "Yes") || SameName(name, "No") || SameName(name, "Save")) {
    isAnswer = true;
    ev.answer = SameName(name, "Yes")    ? CloseAnswer::kEnd
                : SameName(name, "Save") ? CloseAnswer::kSaveAndEnd
                                         : CloseAnswer::kBack;
  } else if (!ParseKeyName(name, ev))
    return "unknown name " + shown;
  return {};
}

class Parser {
 public:
  struct Where {
    int position;
    int line;
    int column;
  };

  Parser(std::string_view s, std::vector<ScriptEvent>& events, KeyScriptError& error)
      : s_(s), events_(events), error_(error) {}

  bool Run() {
    while (i_ < s_.size()) {
      if (!Item()) {
        events_.clear();
        return false;
      }
    }
    if (awaitingAnswer_) {
      events_.clear();
      return Fail(closePos_, "{Close} must be followed by {Yes}, {No} or {Save}");
    }
    return true;
  }

 private:
  bool Item() {
    const Where at = Here();
    const char c = s_[i_];
    if (c == '{' && Peek(1) == '{') return Advance(2), Type('{', at);
    if (c == '}' && Peek(1) == '}') return Advance(2), Type('}', at);
    if (c == '}') return Fail(at, "unmatched }; write }} for a brace");
    if (c == '{') return Braced(at);
    if (c == '\n' || c == '\r') return Advance(1), true;
    std::size_t next = i_;
    bool valid = false;
    const char32_t u = cp::DecodeUtf8(s_, next, valid);
    const std::size_t len = next - i_;
    if (!valid)
      return Fail(at, "invalid UTF-8 (a broken sequence, an overlong form or a surrogate)");
    if (u == U'\t') {
      Advance(len);
      ScriptEvent ev;
      ev.kind = ScriptEventKind::kKey;
      ev.key = WindowKey::kTab;
      return Add(ev, at);
    }
    const int b = TypedByte(u);
    if (b < 0) return Fail(at, "this character cannot be typed (not in code page 1251)");
    Advance(len);
    return Type(static_cast<KeyCode>(b), at);
  }

  bool Braced(const Where& at);

  Where Here() const { return {chars_ + 1, line_, column_}; }
  char Peek(std::size_t k) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }

  // Moves over n bytes, counting characters, lines and columns.
  void Advance(std::size_t n) {
    for (std::size_t k = 0; k < n && i_ < s_.size(); ++k, ++i_) {
      const auto b = static_cast<unsigned char>(s_[i_]);
      if ((b & 0xC0) == 0x80) continue;
      ++chars_;
      if (b == '\n') {
        ++line_;
        column_ = 1;
      } else {
        ++column_;
      }
    }
  }

  bool Type(KeyCode b, const Where& at) {
    ScriptEvent ev;
    ev.kind = ScriptEventKind::kType;
    ev.byte = b;
    return Add(ev, at);
  }

  bool Add(ScriptEvent ev, const Where& at) {
    if (awaitingAnswer_) return Fail(at, "{Close} must be followed by {Yes}, {No} or {Save}");
    ev.position = at.position;
    events_.push_back(std::move(ev));
    return true;
  }

  bool Fail(const Where& at, std::string message) {
    error_ = {at.position, at.line, at.column, std::move(message)};
    return false;
  }

  std::string_view s_;
  std::vector<ScriptEvent>& events_;
  KeyScriptError& error_;
  std::size_t i_ = 0;
  int chars_ = 0;
  int line_ = 1;
  int column_ = 1;
  bool awaitingAnswer_ = false;
  Where closePos_{};
};

bool Parser::Braced(const Where& at) {
  const std::size_t close = s_.find_first_of("{}\n", i_ + 1);
  if (close == std::string_view::npos || s_[close] != '}')
    return Fail(at, "{ is not closed by }; write {{ for a brace");
  const std::string_view body = s_.substr(i_ + 1, close - i_ - 1);
  Advance(close + 1 - i_);
  ScriptEvent ev;
  bool isAnswer = false;
  std::string message = ParseBraced(body, ev, isAnswer);
  if (!message.empty()) return Fail(at, std::move(message));
  if (isAnswer) {
    if (!awaitingAnswer_)
      return Fail(at,
                  "{" + std::string(body) + "} answers a close request and must follow {Close}");
    // The answer completes the close request that precedes it.
    awaitingAnswer_ = false;
    events_.back().answer = ev.answer;
    return true;
  }
  if (!Add(ev, at)) return false;
  if (ev.kind == ScriptEventKind::kClose) {
    awaitingAnswer_ = true;
    closePos_ = at;
  }
  return true;
}

}  // namespace

bool ParseKeyScript(std::string_view script, std::vector<ScriptEvent>& events,
                    KeyScriptError& error) {
  events.clear();
  return Parser(script, events, error).Run();
}

std::string DescribeScriptError(const KeyScriptError& error, bool multiline) {
  std::string out = "position " + std::to_string(error.position);
  if (multiline)
    out +=
        " (line " + std::to_string(error.line) + ", column " + std::to_string(error.column) + ")";
  return out + ": " + error.message;
}
