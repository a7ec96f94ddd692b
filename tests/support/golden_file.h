// Golden files: committed references under tests/golden that a test's output must match.
//
// On a mismatch (or when the reference does not exist yet) the output is written beside the
// reference as NAME.actual and the check fails naming both files. Once a change of the output
// is meant, `tools/accept_golden.sh` moves every NAME.actual over its reference; commit the
// references it names.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// The path of reference name in the source tree (tests/golden/name).
std::string GoldenPath(std::string_view name);

// The text (or any bytes) equals the reference byte for byte.
::testing::AssertionResult MatchesGoldenText(std::string_view name, const std::string& actual);

// The PNG file at actualPath shows the same picture as the reference: the same size and every
// pixel the same colour. Pixels are compared, not the encoder's bytes, so a different encoder
// or compression level still matches.
::testing::AssertionResult MatchesGoldenPng(std::string_view name, const std::string& actualPath);
