// Test support: every test starts from a freshly started system.
#pragma once

#include <gtest/gtest.h>

// A fixture whose SetUp starts every module in the program's own order.
class FreshSystem : public ::testing::Test {
 protected:
  void SetUp() override;
};
