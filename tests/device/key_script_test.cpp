/*
 * Feeds key scripts to ParseKeyScript and compares the events or the error that come back. A
 * script mixes plain characters, which are typed, with names in braces for keys, mouse actions,
 * window events and snapshots. Parse and One serve the scripts that must succeed, while the error
 * table calls the parser directly. Positions count characters from 1 throughout.
 */
#include "device/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<ScriptEvent> Parse(std::string_view script) {
  std::vector<ScriptEvent> events;
  KeyScriptError error;
  EXPECT_TRUE(ParseKeyScript(script, events, error))
      << script << ": " << DescribeScriptError(error, true);
  return events;
}

ScriptEvent One(std::string_view script) {
  const std::vector<ScriptEvent> events = Parse(script);
  EXPECT_EQ(events.size(), 1u) << script;
  // An empty result gives a default event, so the caller's checks fail instead of reading past the
  // end.
  return events.empty() ? ScriptEvent{} : events[0];
}

TEST(KeyScript, PlainCharactersAreTypedInCodePage1251) {
  // A doubled brace types one brace but takes up two positions: a is at 1, Ф at 2, "{{" at 3 and
  // "}}" at 5.
  const std::vector<ScriptEvent> events = Parse("aФ{{}}\n\r\t ");
  std::vector<int> bytes;
  // Key events are stored negated, so that a key cannot pass for a typed byte.
  for (const ScriptEvent& e : events)
    bytes.push_back(e.kind == ScriptEventKind::kType ? e.byte : -static_cast<int>(e.key));
  // Line breaks are layout only; a tab is the Tab key.
  EXPECT_EQ(bytes,
            (std::vector<int>{'a', 0xD4, '{', '}', -static_cast<int>(WindowKey::kTab), ' '}));
  EXPECT_EQ(events[2].position, 3);
  EXPECT_EQ(events[3].position, 5);
}

TEST(KeyScript, EveryKeyName) {
  struct Case {
    const char* script;
    WindowKey key;
    char letter;
    bool ctrl, shift, alt;
  };
  // Names are read in either case and modifiers in any order. A letter is reported as a capital,
  // so {ctrl+z} gives 'Z', and for named keys the letter is 0. Insert, Delete and the function
  // keys share kOther.
  const Case cases[] = {
      {"{Enter}", WindowKey::kEnter, 0, false, false, false},
      {"{Esc}", WindowKey::kEscape, 0, false, false, false},
      {"{Tab}", WindowKey::kTab, 0, false, false, false},
      {"{Backspace}", WindowKey::kBackspace, 0, false, false, false},
      {"{Space}", WindowKey::kSpace, 0, false, false, false},
      {"{Left}", WindowKey::kLeft, 0, false, false, false},
      {"{Right}", WindowKey::kRight, 0, false, false, false},
      {"{Up}", WindowKey::kUp, 0, false, false, false},
      {"{Down}", WindowKey::kDown, 0, false, false, false},
      {"{PgUp}", WindowKey::kPageUp, 0, false, false, false},
      {"{PgDn}", WindowKey::kPageDown, 0, false, false, false},
      {"{Home}", WindowKey::kHome, 0, false, false, false},
      {"{End}", WindowKey::kEnd, 0, false, false, false},
      {"{Insert}", WindowKey::kOther, 0, false, false, false},
      {"{Delete}", WindowKey::kOther, 0, false, false, false},
      {"{F1}", WindowKey::kOther, 0, false, false, false},
      {"{F12}", WindowKey::kOther, 0, false, false, false},
      {"{Ctrl+Left}", WindowKey::kLeft, 0, true, false, false},
      {"{Shift+Up}", WindowKey::kUp, 0, false, true, false},
      {"{Shift+Ctrl+Left}", WindowKey::kLeft, 0, true, true, false},
      {"{Ctrl+Home}", WindowKey::kHome, 0, true, false, false},
      {"{Ctrl+A}", WindowKey::kLetter, 'A', true, false, false},
      {"{ctrl+z}", WindowKey::kLetter, 'Z', true, false, false},
      {"{Alt+F}", WindowKey::kLetter, 'F', false, false, true},
      {"{ENTER}", WindowKey::kEnter, 0, false, false, false},
  };
  for (const Case& c : cases) {
    const ScriptEvent e = One(c.script);
    EXPECT_EQ(e.kind, ScriptEventKind::kKey) << c.script;
    EXPECT_EQ(e.key, c.key) << c.script;
    EXPECT_EQ(e.letter, c.letter) << c.script;
    EXPECT_EQ(e.mods.ctrl, c.ctrl) << c.script;
    EXPECT_EQ(e.mods.shift, c.shift) << c.script;
    EXPECT_EQ(e.mods.alt, c.alt) << c.script;
  }
}

TEST(KeyScript, EveryMouseAndWindowName) {
  struct Case {
    const char* script;
    ScriptEventKind kind;
    int x, y;
  };
  // Coordinates may run from 0 up to 65535, and extra blanks around them are skipped. Events
  // without coordinates leave x and y at 0.
  const Case cases[] = {
      {"{Click 10 20}", ScriptEventKind::kClick, 10, 20},
      {"{RightClick 0 65535}", ScriptEventKind::kRightClick, 0, 65535},
      {"{MiddleClick 3 4}", ScriptEventKind::kMiddleClick, 3, 4},
      {"{Move  7   8 }", ScriptEventKind::kMove, 7, 8},
      {"{WheelUp}", ScriptEventKind::kWheelUp, 0, 0},
      {"{WheelDown}", ScriptEventKind::kWheelDown, 0, 0},
      {"{Resize 800 600}", ScriptEventKind::kResize, 800, 600},
  };
  for (const Case& c : cases) {
    const ScriptEvent e = One(c.script);
    EXPECT_EQ(e.kind, c.kind) << c.script;
    EXPECT_EQ(e.x, c.x) << c.script;
    EXPECT_EQ(e.y, c.y) << c.script;
  }
  // The answer becomes part of the close before it and is no event of its own, so seven items give
  // four events. {Close} takes positions 1 to 7, {No} 8 to 11 and x 12, which puts the second
  // close at 13.
  const std::vector<ScriptEvent> closes = Parse("{Close}{No}x{Close}{Yes}{Close}{save}");
  ASSERT_EQ(closes.size(), 4u);
  EXPECT_EQ(closes[0].kind, ScriptEventKind::kClose);
  EXPECT_EQ(closes[0].answer, CloseAnswer::kBack);
  EXPECT_EQ(closes[2].kind, ScriptEventKind::kClose);
  EXPECT_EQ(closes[2].answer, CloseAnswer::kEnd);
  EXPECT_EQ(closes[2].position, 13);
  EXPECT_EQ(closes[3].answer, CloseAnswer::kSaveAndEnd);

  // Blanks inside the file name are kept, and the one before the brace is cut off.
  const ScriptEvent snap = One("{Snap out/my screen.png }");
  EXPECT_EQ(snap.kind, ScriptEventKind::kSnap);
  EXPECT_EQ(snap.file, "out/my screen.png");
}

TEST(KeyScript, ErrorsNamePosition) {
  struct Case {
    const char* script;
    int position, line, column;
    const char* fragment;
  };
  const Case cases[] = {
      {"ab{Foo}", 3, 1, 3, "unknown name {Foo}"},
      {"фы{Foo}", 3, 1, 3, "{Foo}"},  // positions count characters, not bytes
      {"{Ctrl+Q+Left}", 1, 1, 1, "unknown name"},
      {"{A}", 1, 1, 1, "unknown name {A}"},
      {"{Shift+B}", 1, 1, 1, "unknown name"},
      {"{F13}", 1, 1, 1, "unknown name"},
      {"{Enter now}", 1, 1, 1, "unknown name"},
      {"{}", 1, 1, 1, "empty"},
      {"x{Click 1}", 2, 1, 2, "{Click X Y}"},
      {"{Move -1 2}", 1, 1, 1, "{Move X Y}"},
      {"{Resize 0 10}", 1, 1, 1, "{Resize W H}"},
      {"{Snap}", 1, 1, 1, "file name"},
      {"a{Yes}", 2, 1, 2, "must follow {Close}"},
      {"{Close}{No}{Save}", 12, 1, 12, "must follow {Close}"},
      {"{Close}a", 8, 1, 8, "{Yes}, {No} or {Save}"},
      {"ab{Close}", 3, 1, 3, "{Yes}, {No} or {Save}"},
      {"a}b", 2, 1, 2, "unmatched }"},
      {"ab{Enter", 3, 1, 3, "not closed"},
      {"{Ent\ner}", 1, 1, 1, "not closed"},
      {"a\nbc中", 5, 2, 3, "cannot be typed"},
      {"\x01", 1, 1, 1, "cannot be typed"},
      // Overlong forms ("2" and "/" in two bytes, "A" in three), surrogates, stray and cut
      // sequences are no characters.
      {"1\xC0\xB2", 2, 1, 2, "invalid UTF-8"},
      {"a\nb\xC0\xAF", 4, 2, 2, "invalid UTF-8"},
      {"\xE0\x81\x81", 1, 1, 1, "invalid UTF-8"},
      {"\xF0\x80\x80\xAF", 1, 1, 1, "invalid UTF-8"},
      {"ab\xED\xA0\x80", 3, 1, 3, "invalid UTF-8"},
      {"\xF4\x90\x80\x80", 1, 1, 1, "invalid UTF-8"},
      {"\x80", 1, 1, 1, "invalid UTF-8"},
      {"x\xD0", 2, 1, 2, "invalid UTF-8"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptEvent> events;
    KeyScriptError error;
    EXPECT_FALSE(ParseKeyScript(c.script, events, error)) << c.script;
    // A script with an error yields nothing at all, not even the keys before the error, so
    // "ab{Foo}" does not type "ab".
    EXPECT_TRUE(events.empty()) << c.script;
    EXPECT_EQ(error.position, c.position) << c.script;
    EXPECT_EQ(error.line, c.line) << c.script;
    EXPECT_EQ(error.column, c.column) << c.script;
    EXPECT_NE(error.message.find(c.fragment), std::string::npos)
        << c.script << ": " << error.message;
  }
  // Line and column appear only on request, because a script given on one line needs just the
  // position.
  KeyScriptError e{5, 2, 3, "unknown name {Foo}"};
  EXPECT_EQ(DescribeScriptError(e, false), "position 5: unknown name {Foo}");
  EXPECT_EQ(DescribeScriptError(e, true), "position 5 (line 2, column 3): unknown name {Foo}");
}

}  // namespace
