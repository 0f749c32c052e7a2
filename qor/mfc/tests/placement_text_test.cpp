#include "qor/mfc/placement_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qor::mfc {
namespace {

Placement NormalAt(Rect normal) {
  Placement p;
  p.showCmd = PLACEMENT_SHOW_NORMAL;
  p.minX = p.minY = p.maxX = p.maxY = -1;
  p.normal = normal;
  return p;
}

TEST(PlacementText, WritesShowCommandAsFlagsAndTheRectangleLeftRightTopBottom) {
  const Placement p = NormalAt({100, 50, 400, 300});
  const std::wstring text = FormatPlacement(p);
  EXPECT_EQ(text, L"flags(1),showCmd(0),ptMin(-1,-1),ptMax(-1,-1),rcNormal(100,400,50,300)");
  EXPECT_EQ(ParsePlacement(text), p);
}

TEST(PlacementText, ReadsBackWhatItWrote) {
  Placement maximized = NormalAt({-2147483647 - 1, -20, -1000, 2147483600});
  maximized.showCmd = PLACEMENT_SHOW_MAXIMIZED;
  maximized.flags = 2;
  maximized.minX = -2147483647 - 1;
  maximized.maxY = 2147483647;
  EXPECT_EQ(ParsePlacement(FormatPlacement(maximized)), maximized);
}

TEST(PlacementText, ReadsAsTheCLibraryScans) {
  struct Case {
    const char* name;
    const wchar_t* text;
    Rect expectedNormal;
  };
  const Case cases[] = {
      {"white space before numbers", L"flags( 1),showCmd(\t0),ptMin( -1, -1),ptMax(-1,-1),rcNormal( 1,2,3,4)",
       {1, 3, 2, 4}},
      {"plus signs", L"flags(+1),showCmd(0),ptMin(-1,-1),ptMax(-1,-1),rcNormal(+10,+20,+30,+40)", {10, 30, 20, 40}},
      {"anything after the tenth number", L"flags(1),showCmd(0),ptMin(0,0),ptMax(0,0),rcNormal(0,5,0,6", {0, 0, 5, 6}},
      {"trailing text", L"flags(1),showCmd(0),ptMin(0,0),ptMax(0,0),rcNormal(0,5,0,6)garbage", {0, 0, 5, 6}},
      {"leading zeros", L"flags(0001),showCmd(0),ptMin(0,0),ptMax(0,0),rcNormal(0,000000000000005,0,6)", {0, 0, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Placement> p = ParsePlacement(c.text);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->normal, c.expectedNormal);
    EXPECT_EQ(p->showCmd, PLACEMENT_SHOW_NORMAL);
  }
}

TEST(PlacementText, TextsThatNoWindowWroteCountAsAbsent) {
  struct Case {
    const char* name;
    const wchar_t* text;
  };
  const Case cases[] = {
      {"empty", L""},
      {"nine numbers", L"flags(1),showCmd(0),ptMin(-1,-1),ptMax(-1,-1),rcNormal(100,400,50)"},
      {"literal differs in case", L"Flags(1),showCmd(0),ptMin(-1,-1),ptMax(-1,-1),rcNormal(100,400,50,300)"},
      {"space inside a literal", L"flags(1), showCmd(0),ptMin(-1,-1),ptMax(-1,-1),rcNormal(100,400,50,300)"},
      {"sign without digits", L"flags(1),showCmd(-),ptMin(-1,-1),ptMax(-1,-1),rcNormal(100,400,50,300)"},
      {"number beyond 32 bits", L"flags(1),showCmd(0),ptMin(-1,-1),ptMax(-1,-1),rcNormal(100,4294967696,50,300)"},
      {"very long number", L"flags(1),showCmd(0),ptMin(99999999999999999999999999999999,-1),ptMax(-1,-1),"
                           L"rcNormal(100,400,50,300)"},
      {"hidden", L"flags(0),showCmd(0),ptMin(-1,-1),ptMax(-1,-1),rcNormal(100,400,50,300)"},
      {"minimize without activating", L"flags(7),showCmd(0),ptMin(-1,-1),ptMax(-1,-1),rcNormal(100,400,50,300)"},
      {"negative show command", L"flags(-1),showCmd(0),ptMin(-1,-1),ptMax(-1,-1),rcNormal(100,400,50,300)"},
      {"right left of left", L"flags(1),showCmd(0),ptMin(-1,-1),ptMax(-1,-1),rcNormal(400,100,50,300)"},
      {"no height", L"flags(1),showCmd(0),ptMin(-1,-1),ptMax(-1,-1),rcNormal(100,400,50,50)"},
      {"width beyond 32 bits", L"flags(1),showCmd(0),ptMin(-1,-1),ptMax(-1,-1),rcNormal(-2147483648,2147483647,0,9)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ParsePlacement(c.text).has_value());
  }
}

TEST(PlacementText, RectangleWhollyOffTheScreenAreaMovesToTheOrigin) {
  struct Case {
    const char* name;
    Rect normal;
    Rect expected;
  };
  const Case cases[] = {
      {"left of the area", {-2000, 100, -1500, 400}, {0, 0, 500, 300}},
      {"below the area", {10, 1080, 210, 1180}, {0, 0, 200, 100}},
      {"right of the area", {1920, 10, 2020, 20}, {0, 0, 100, 10}},
      {"one pixel in at the left", {-499, 100, 1, 400}, {-499, 100, 1, 400}},
      {"one pixel in at the bottom right", {1919, 1079, 2019, 1179}, {1919, 1079, 2019, 1179}},
      {"inside", {100, 50, 400, 300}, {100, 50, 400, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rect r = c.normal;
    KeepOnScreen(r, 1920, 1080);
    EXPECT_EQ(r, c.expected);
  }
}

}  // namespace
}  // namespace qor::mfc
