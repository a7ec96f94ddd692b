/*
 * Turns the backend options of the command line into a BackendOptions, and that into an installed
 * backend. ParseBackendOption handles one option per call and only records what it says; checks
 * that span several options wait for SelectBackend, because options may come in any order. For a
 * headless run the key script is read and parsed before the backend is installed, so a script
 * error returns with nothing installed. Failures come back as a status and a message in error.
 */
#include "device/backend_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "device/key_script.h"
#include "device/program_window.h"
#ifdef __EMSCRIPTEN__
#include "device/platform/web_backend.h"
#else
#include "device/platform/headless_backend.h"
#include "device/platform/sdl_backend.h"
#endif

namespace {

// Each number must fill its side of the x completely: 1024x768 passes, while 1024x has no second
// number and 10x20x30 stops from_chars before the end. Both sides must lie in 1 to 16384. w and h
// may already be overwritten when this returns false.
bool ParseSize(const std::string& s, int& w, int& h) {
  const std::size_t x = s.find_first_of("xX");
  if (x == std::string::npos) return false;
  const char* end = s.data() + s.size();
  auto [p1, e1] = std::from_chars(s.data(), s.data() + x, w);
  auto [p2, e2] = std::from_chars(s.data() + x + 1, end, h);
  return e1 == std::errc{} && e2 == std::errc{} && p1 == s.data() + x && p2 == end && w >= 1 &&
         h >= 1 && w <= 16384 && h <= 16384;
}

#ifndef __EMSCRIPTEN__
// Reads a key script file of at most kMaxKeyScriptBytes. Pipes and terminals are read as
// streams (a script may come from another program); a directory, an unreadable file and one
// larger than the limit are refused with the reason in error.
bool ReadKeyScriptFile(const std::string& path, std::string& text, std::string& error) {
  const std::string what = "cannot read the key script " + path + ": ";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = what + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Opening a directory read-only succeeds, so it has to be turned away here. fstat asks about the
  // open descriptor, not about the path a second time.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    error = what + std::strerror(EISDIR);
    return false;
  }
  // Only a regular file tells its size beforehand; for pipes and devices the limit is enforced in
  // the read loop.
  if (S_ISREG(st.st_mode) && st.st_size > kMaxKeyScriptBytes) {
    close(fd);
    error = "the key script " + path + " has " + std::to_string(st.st_size) +
            " bytes; a script may have at most " + std::to_string(kMaxKeyScriptBytes);
    return false;
  }
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the call before any data arrived, so the read is simply repeated.
      if (errno == EINTR) continue;
      // The message is built before close, which may change errno.
      error = what + std::strerror(errno);
      close(fd);
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(n));
    // Checked after each block, so text never grows past the limit by more than one buffer.
    if (text.size() > static_cast<std::size_t>(kMaxKeyScriptBytes)) {
      close(fd);
      error = "the key script " + path + " has more than " + std::to_string(kMaxKeyScriptBytes) +
              " bytes, the most a script may have";
      return false;
    }
  }
  close(fd);
  return true;
}

int InstallHeadless(const BackendOptions& o, std::string& error) {
  // Without --keys or --keys-file this is empty, and the empty script goes through the same
  // parser.
  std::string script = o.keys;
  std::string where = "--keys";
  if (!o.keysFile.empty()) {
    where = o.keysFile;
    if (!ReadKeyScriptFile(o.keysFile, script, error)) return 2;
  }
  HeadlessConfig config;
  config.width = o.width;
  config.height = o.height;
  config.screenshot = o.screenshot;
  KeyScriptError e;
  if (!ParseKeyScript(script, config.events, e)) {
    error = "key script " + where + ", " +
            DescribeScriptError(e, script.find('\n') != std::string::npos);
    return 2;
  }
  InstallHeadlessBackend(std::move(config));
  return 0;
}
#endif

}  // namespace

int ParseBackendOption(int argc, char** argv, int i, BackendOptions& o, std::string& error) {
  const std::string arg = argv[i];
  const std::size_t eq = arg.find('=');
  const std::string name = arg.substr(0, eq);
  if (name == "--headless") {
    if (eq != std::string::npos) {
      error = "--headless takes no value";
      return -1;
    }
    o.headless = true;
    return 1;
  }
  if (name != "--size" && name != "--keys" && name != "--keys-file" && name != "--screenshot")
    return 0;
  // The value follows as the next argument or after "=" in the same one.
  const bool inline_ = eq != std::string::npos;
  if (!inline_ && i + 1 >= argc) {
    error = name + " needs a value";
    return -1;
  }
  // The next argument is taken as it stands, even when it begins with dashes: "--keys --headless"
  // makes "--headless" the script.
  const std::string value = inline_ ? arg.substr(eq + 1) : std::string(argv[i + 1]);
  if (name == "--size") {
    if (!ParseSize(value, o.width, o.height)) {
      error = "--size takes WIDTHxHEIGHT in pixels, such as 1024x768, not " + value;
      return -1;
    }
    o.sizeGiven = true;
  } else if (name == "--keys") {
    o.keys = value;
    // A flag of its own, because an empty script is accepted as a value and could not be told from
    // an absent option.
    o.keysGiven = true;
  } else if (name == "--keys-file") {
    o.keysFile = value;
  } else {
    if (value.empty()) {
      error = "--screenshot needs a file name";
      return -1;
    }
    o.screenshot = value;
  }
  // The caller advances by this count: "--size=800x600" gives 1, "--size 800x600" gives 2.
  return inline_ ? 1 : 2;
}

int SelectBackend(const BackendOptions& o, std::string& error) {
  // An unset or empty variable starts no log. This comes before the option checks, so a log that
  // cannot be written is reported first.
  if (const char* log = std::getenv("NOZZLE_KEY_LOG"); log && *log && !StartKeyLog(log)) {
    error = std::string("cannot write the key log ") + log;
    return 2;
  }
  // Width and height have defaults, so only sizeGiven shows that --size was used.
  const bool headlessOnly =
      o.sizeGiven || o.keysGiven || !o.keysFile.empty() || !o.screenshot.empty();
  if (headlessOnly && !o.headless) {
    error = "--size, --keys, --keys-file and --screenshot work only with --headless";
    return 2;
  }
  if (o.keysGiven && !o.keysFile.empty()) {
    error = "give the key script either with --keys or with --keys-file, not both";
    return 2;
  }
#ifdef __EMSCRIPTEN__
  // In a browser page the canvas is the screen, and a page has no command line to ask for
  // another one.
  return InstallWebBackend(error) ? 0 : 1;
#else
  if (o.headless) return InstallHeadless(o, error);
  std::string reason;
  if (!InstallSdlBackend(reason)) {
    error = "no display can be opened (" + reason + "); start with --headless to run without one";
    return 1;
  }
  return 0;
#endif
}

std::string BackendOptionsHelp() {
  return "  --headless              run without a display; keys come from a key script\n"
         "  --size WxH              headless client size in pixels (1024x768)\n"
         "  --keys SCRIPT           headless key script, such as \"1{Enter}{Snap a.png}\"\n"
         "  --keys-file FILE        headless key script read from FILE\n"
         "  --screenshot FILE.png   headless: write the screen to FILE.png at the end\n";
}
