/*
 * Compares a test's output with a stored reference, text by its bytes and pictures by their
 * decoded pixels. Both checks find the reference through GoldenPath and hand a missing or
 * differing one to Mismatch, which saves the actual bytes beside it and builds the failure
 * message. A picture that cannot be decoded fails directly and leaves no such copy.
 */
#include "support/golden_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "device/framebuffer.h"
#include "device/platform/png_file.h"

namespace {

bool ReadBytes(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  // Inserting an empty buffer sets failbit on s, but the text is still empty and the result true,
  // so an empty file counts as present.
  s << in.rdbuf();
  bytes = s.str();
  return true;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

::testing::AssertionResult Mismatch(const std::string& reference, const std::string& why,
                                    const std::string& actualBytes) {
  const std::string actual = reference + ".actual";
  const bool written = WriteBytes(actual, actualBytes);
  return ::testing::AssertionFailure()
         << reference << ": " << why << "; the output is in " << actual
         << (written ? "" : " (which could not be written)")
         << ". Accept it with tools/accept_golden.sh when the change is meant.";
}

// The first pixel in which two pictures of one size differ, as text; empty when none does.
std::string FirstDifference(const Framebuffer& a, const Framebuffer& b) {
  // Both pictures must have the same size, since the bounds come from a alone. Rows are scanned
  // from y = 0, so of differences at (5, 0) and (1, 1) the first is reported.
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.At(x, y) != b.At(x, y)) {
        std::ostringstream s;
        // std::hex comes after the coordinates, which therefore stay decimal; the colours have no
        // prefix or padding, so 0x010000 reads 10000.
        s << "pixel (" << x << ", " << y << ") is " << std::hex << b.At(x, y) << ", expected "
          << a.At(x, y);
        return s.str();
      }
  return {};
}

}  // namespace

std::string GoldenPath(std::string_view name) {
  // Read on every call, so a test can redirect the references while it runs.
  const char* source = std::getenv("NOZZLE_SOURCE");
  return std::string(source ? source : ".") + "/tests/golden/" + std::string(name);
}

::testing::AssertionResult MatchesGoldenText(std::string_view name, const std::string& actual) {
  const std::string reference = GoldenPath(name);
  std::string expected;
  if (!ReadBytes(reference, expected)) return Mismatch(reference, "no reference yet", actual);
  if (expected != actual) return Mismatch(reference, "the output differs", actual);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult MatchesGoldenPng(std::string_view name, const std::string& actualPath) {
  const std::string reference = GoldenPath(name);
  std::string actualBytes;
  if (!ReadBytes(actualPath, actualBytes))
    return ::testing::AssertionFailure() << actualPath << " was not written";
  Framebuffer actual, expected;
  if (!ReadPng(actualPath, actual))
    return ::testing::AssertionFailure() << actualPath << " is no PNG that can be read";
  // Tested apart from ReadPng, so that a missing reference gets an .actual file while an
  // undecodable one is reported as such.
  if (!std::filesystem::exists(reference))
    return Mismatch(reference, "no reference yet", actualBytes);
  if (!ReadPng(reference, expected))
    return ::testing::AssertionFailure() << reference << " is no PNG that can be read";
  // Must precede the pixel comparison, which would otherwise index actual with the bounds of
  // expected.
  if (expected.width != actual.width || expected.height != actual.height)
    return Mismatch(reference,
                    "the size is " + std::to_string(actual.width) + " x " +
                        std::to_string(actual.height) + ", expected " +
                        std::to_string(expected.width) + " x " + std::to_string(expected.height),
                    actualBytes);
  if (const std::string d = FirstDifference(expected, actual); !d.empty())
    return Mismatch(reference, d, actualBytes);
  return ::testing::AssertionSuccess();
}
