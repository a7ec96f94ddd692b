// Random sessions: key, mouse, resize and close events as a user at the keyboard might make
// them, built from a byte string (the fuzzers) or from a seeded generator (the soak run), and a
// whole program run with them in a scratch directory of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "device/key_script.h"

struct RandomSession {
  int width = 640;  // client size at the start
  int height = 480;
  std::vector<ScriptEvent> events;
  // Files made in the scratch directory before the program starts: a path relative to it (a
  // path ending in "/" is a directory) and the file's contents.
  std::vector<std::pair<std::string, std::string>> files;
};

// Reads data as a size choice followed by events of one to three bytes each, at most
// maxEvents of them.
RandomSession SessionFromBytes(const std::uint8_t* data, std::size_t size, std::size_t maxEvents);
// count events from a generator started with seed; "~" and confirmed closes are left out, so
// the session runs through all of them.
RandomSession SessionFromSeed(std::uint64_t seed, std::size_t count);

struct SessionOutcome {
  int exitCode = 0;
  bool setStayedFinite = true;   // after every event, every field of the parameter set
  bool viewStayedFinite = true;  // after every event, the view's scales, centres and the cursor
  std::size_t eventsDelivered = 0;
  std::size_t returnsToScratch = 0;      // times the session had left its directory
  std::map<std::string, int> filesLeft;  // files in its directory at the end, by extension
  // Resident size (the heap trimmed first) when the first redraw was done and when the
  // program had ended.
  long residentAfterFirstRedrawKb = 0;
  long residentAtEndKb = 0;
};

// The program ended as a user may end it: status 0, or the status of a run that ended (through
// the menus or a confirmed close) before its events did.
bool EndedNormally(const SessionOutcome& outcome);

// The fuzzers' verdict: a session whose parameter set or view stopped being finite, or that did
// not end normally, is named on standard error and the process aborts.
void AbortUnlessSound(const SessionOutcome& outcome);

// Starts a fresh system, runs the program's start-up and main loop headless with the session's
// events inside a new empty directory under /tmp (removed afterwards with what the program
// wrote), and checks the parameter set after each event.
SessionOutcome RunSession(const RandomSession& session);

// The session's events as a key script, for replaying a failing session with
// `nozzle --headless --size WxH --keys-file FILE` and keeping it as a regression case.
std::string SessionScript(const RandomSession& session);

// Every real field of the parameter set is finite.
bool ParamSetIsFinite();

// The view's scales and centres and the cursor's position are finite.
bool ViewIsFinite();
