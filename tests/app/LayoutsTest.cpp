/*
 * Tests LayoutNumber and SelectLayout, which steps through the fake platform's layouts until the
 * wanted number is active, or beeps.
 */
#include <gtest/gtest.h>

#include "app/Layouts.h"
#include "platform/fake/FakePlatform.h"

// A hexadecimal letter such as C, or a name shorter than eight characters, reads as 0.
TEST(LayoutNumber, ReadsCharactersFiveToEightAsDecimal) {
  EXPECT_EQ(LayoutNumber("00000419"), 419);
  EXPECT_EQ(LayoutNumber("00000409"), 409);
  EXPECT_EQ(LayoutNumber("0000040C"), 0);
  EXPECT_EQ(LayoutNumber("0419"), 0);
  EXPECT_EQ(LayoutNumber(""), 0);
}

TEST(SelectLayout, CyclesToTheWantedLayoutOrBeeps) {
  struct Case {
    const char* what;
    std::vector<std::string> layouts;
    std::size_t active;
    int id;
    std::size_t endsOn;
    int beeps;
  };
  // endsOn is the active index afterwards: a missing layout brings the switch back to the start
  // with one beep.
  const Case cases[] = {
      {"found after one step", {"00000409", "00000419"}, 0, 419, 1, 0},
      {"found after two steps", {"00000409", "00000407", "00000419"}, 0, 419, 2, 0},
      {"already active: once round", {"00000409", "00000419"}, 1, 419, 1, 0},
      {"only layout, already active", {"00000419"}, 0, 419, 0, 0},
      {"missing: back where it began", {"00000409", "00000407"}, 0, 419, 0, 1},
      {"missing, one layout", {"00000409"}, 0, 419, 0, 1},
      // Names that are no numbers all read 0, so the first step looks like a full circle.
      {"unreadable names", {"xxxxxxxx", "yyyyyyyy"}, 0, 409, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFakePlatform platform;
    platform.layouts = c.layouts;
    platform.activeLayout = c.active;
    SelectLayout(platform, c.id);
    EXPECT_EQ(platform.activeLayout, c.endsOn);
    EXPECT_EQ(platform.beeps, c.beeps);
  }
}

// Without any layouts nothing is switched and one beep is given.
TEST(SelectLayout, BeepsWhenTheLayoutCannotBeRead) {
  TFakePlatform platform;
  platform.layouts.clear();
  SelectLayout(platform, 419);
  EXPECT_EQ(platform.beeps, 1);
  EXPECT_EQ(platform.layoutSwitches, 0);
}
