/*
 * Routes the device's colour calls and the redraw's picture hook to two globals that SetUp resets
 * for each test, and gives the test a directory that TearDown deletes.
 */
#include "support/scratch_picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "device/device_table.h"
#include "view/redraw.h"

void (*Panels)() = [] {};
int DeviceColour = 15;

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void ScratchPicture::SetUp() {
  FreshSystem::SetUp();
  char name[] = "/tmp/nozzle_export_test.XXXXXX";
  // mkdtemp writes the name it chose over the X's, so name has to be a writable array.
  ASSERT_NE(mkdtemp(name), nullptr);
  dir_ = name;
  Panels = [] {};
  DeviceColour = 15;
  Device.GetColor = [] { return static_cast<std::int16_t>(DeviceColour); };
  Device.SetColor = [](int c) { DeviceColour = c; };
  RedrawChain.PictureHook = [] { Panels(); };
}

void ScratchPicture::TearDown() { std::filesystem::remove_all(dir_); }
