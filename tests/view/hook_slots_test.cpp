/*
 * Checks the placeholder routines by the device calls they make. A test traces the message it
 * expects, appends the expected wait, and requires the placeholder's own trace to be the same
 * list, so text, order and wait are compared together. All traces go through one shared list,
 * which is why Trace empties it around each run.
 */
#include "view/hook_slots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/codepage.h"
#include "device/device_table.h"
#include "dialog/messages.h"
#include "dialog/text_screen.h"
#include "support/device_keys.h"
#include "support/fresh_system.h"
#include "view/redraw.h"

namespace {

// Every device call, the pen strokes of the texts included.
std::vector<std::string>& Calls = DeviceCalls;

class HookSlotsTest : public FreshSystem {
 protected:
  void SetUp() override {
    FreshSystem::SetUp();
    Device.GetMaxX = [] { return std::int16_t{1024}; };
    Device.GetMaxY = [] { return std::int16_t{768}; };
    ScreenInit();
    RecordDeviceCalls();
  }

  // The device calls of the messages alone, for comparison with a placeholder's.
  template <class F>
  std::vector<std::string> Trace(F draw) {
    // Drops calls left over from set-up or an earlier step; the result is copied out before the
    // second clear because Calls refers to the shared list.
    Calls.clear();
    draw();
    std::vector<std::string> t = Calls;
    Calls.clear();
    return t;
  }
};

TEST_F(HookSlotsTest, NotDefinedNamesTheSlotAndWaitsForOneKey) {
  struct Case {
    void (*placeholder)();
    std::string_view name;
  };
  const Case cases[] = {{PicturePlaceholder, "WID_RIS"},
                        {DeleteLastPlaceholder, "WID_DELLAST"},
                        {[] {
                           // The extent routine takes its arguments by reference, so it needs
                           // named variables; a lambda without captures still converts to the
                           // plain function pointer.
                           float a = 1, b = 2, c = 3, d = 4;
                           ExtentPlaceholder(a, b, c, d);
                         },
                         "WID_GRAN"}};
  for (const Case& c : cases) {
    const std::string text = std::string("Не определена процедура "_866) + std::string(c.name);
    std::vector<std::string> expected = Trace([&] { ShowMessage(0, text); });
    // If the message drew nothing, the expected list would be just "ReadKey" and a placeholder
    // that only waits would pass.
    ASSERT_GT(expected.size(), 10u);
    expected.push_back("ReadKey");
    EXPECT_EQ(Trace(c.placeholder), expected) << c.name;
  }
  // A different name draws differently, so the comparison above sees the name.
  EXPECT_NE(Trace(PicturePlaceholder), Trace(DeleteLastPlaceholder));
}

TEST_F(HookSlotsTest, PrintPlaceholderShowsTwoLinesAndWaits) {
  std::vector<std::string> expected = Trace([] {
    ShowMessage(0, " 1. Выведите изображение в файл *.ugf"_866);
    ShowMessage(1, " 2. Для вывода на принтер файла *.ugf используйте специальную программу"_866);
  });
  expected.push_back("ReadKey");
  EXPECT_EQ(Trace(PrintPlaceholder), expected);
  EXPECT_EQ(Trace(HookSlots.PrintHook), expected);
}

TEST_F(HookSlotsTest, OtherVersionPausesHalfASecondWithoutAKey) {
  std::vector<std::string> expected =
      Trace([] { ShowMessage(0, "Реализовано в другой версии программы"_866); });
  ASSERT_GT(expected.size(), 10u);
  // The lists must match entry for entry, so an additional ReadKey or a pause of another length
  // fails.
  expected.push_back("Delay 500");
  EXPECT_EQ(Trace(OtherVersion), expected);
  // The variant for slots with arguments ignores them.
  std::string comment = "x";
  EXPECT_EQ(Trace([&] { OtherVersionWith<int, std::string&>(7, comment); }), expected);
}

TEST_F(HookSlotsTest, SlotsStartWithTheirPlaceholders) {
  EXPECT_EQ(HookSlots.DeleteLastHook, &DeleteLastPlaceholder);
  EXPECT_EQ(HookSlots.PrintHook, &PrintPlaceholder);
  // An empty trace shows that the call neither draws nor waits for a key.
  EXPECT_TRUE(Trace(HookSlots.CtrlZHook).empty());
  EXPECT_TRUE(Trace(NoOperation).empty());

  // The redraw chain's start puts the extent placeholder into its slot.
  RedrawStart();
  EXPECT_EQ(RedrawChain.BUF_EXTENT, &ExtentPlaceholder);
  // Four different values, so that a placeholder that overwrites or swaps any of them is noticed.
  float xmin = -1, ymin = -2, xmax = 3, ymax = 4;
  RedrawChain.BUF_EXTENT(xmin, ymin, xmax, ymax);
  EXPECT_EQ(xmin, -1);
  EXPECT_EQ(ymin, -2);
  EXPECT_EQ(xmax, 3);
  EXPECT_EQ(ymax, 4);
}

}  // namespace
