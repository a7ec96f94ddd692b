// Test support for the exporters: a fresh system in an empty scratch directory of its own,
// whose picture is whatever panels the test puts into Panels, drawn with a device colour the
// test can set and read.
#pragma once

#include <filesystem>
#include <string>

#include "support/fresh_system.h"

// The panels the test's picture shows, filled by each test (nothing at the start of a test).
extern void (*Panels)();
// The device's current colour as GetColor reports it and SetColor changes it (15 at start).
extern int DeviceColour;

// The whole contents of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

class ScratchPicture : public FreshSystem {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path dir_;  // the scratch directory, removed with its files afterwards
};
