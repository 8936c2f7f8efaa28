// The zoom's steps, its keys and the file of the levels kept per site.
#include <gtest/gtest.h>

#include <vector>

#include "plugin/webkit/page_zoom.h"
#include "plugin/webkit/zoom_levels.h"
#include "plugin/webkit/zoom_steps.h"
#include "tests/support/files.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace quill::plugin::webkit;
using quill::testing::LogCapture;
using quill::testing::readFile;
using quill::testing::TempFolder;
using quill::testing::writeFile;

// Each level is stepped both ways. From 1.2, between two steps, in gives 1.25 and out gives 1.1.
// Past the ends the level comes back to the nearest end: 9.0 gives 3.0 both ways, 0.1 gives 0.3.
TEST(ZoomSteps, GoFromStepToStepAndStopAtTheEnds) {
  struct Case {
    double from, in, out;
  };
  const std::vector<Case> cases = {
      {1.0, 1.1, 0.9},      {0.3, 0.5, 0.3},  {3.0, 3.0, 2.5},
      {0.67, 0.8, 0.5},     {1.2, 1.25, 1.1},  // a level between steps, as an older file may hold
      {0.670001, 0.8, 0.5},  // a hair off a step (the engine keeps a float) is that step
      {0.1, 0.3, 0.3},      {9.0, 3.0, 3.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(zoomedIn(c.from), c.in) << c.from;
    EXPECT_DOUBLE_EQ(zoomedOut(c.from), c.out) << c.from;
  }
  // Walks the whole table from its first step. Each call must land on the very next step, so n
  // steps take n - 1 calls; a skipped step would make the count too small.
  int stepsUp = 0;
  for (double level = kZoomSteps.front(); level < kZoomSteps.back(); level = zoomedIn(level))
    ++stepsUp;
  EXPECT_EQ(stepsUp, static_cast<int>(kZoomSteps.size()) - 1);
}

// Control is required, while Shift, Caps Lock and the MOD2 bit change nothing beside it. MOD1 or
// Super held as well makes it some other shortcut, so the answer is None even for a zoom key.
TEST(ZoomKeys, AreControlWithThePlusMinusAndZeroKeys) {
  constexpr auto kCtrl = GDK_CONTROL_MASK;
  const auto ctrlShift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  struct Case {
    guint keyval;
    GdkModifierType state;
    ZoomKey key;
  };
  const std::vector<Case> cases = {
      {GDK_KEY_plus, ctrlShift, ZoomKey::In},  // Shift+equal on a US layout
      {GDK_KEY_plus, kCtrl, ZoomKey::In},
      {GDK_KEY_equal, kCtrl, ZoomKey::In},
      {GDK_KEY_KP_Add, kCtrl, ZoomKey::In},
      {GDK_KEY_minus, kCtrl, ZoomKey::Out},
      {GDK_KEY_KP_Subtract, kCtrl, ZoomKey::Out},
      {GDK_KEY_0, kCtrl, ZoomKey::Reset},
      {GDK_KEY_KP_0, kCtrl, ZoomKey::Reset},
      {GDK_KEY_0, GdkModifierType(kCtrl | GDK_LOCK_MASK | GDK_MOD2_MASK), ZoomKey::Reset},
      {GDK_KEY_plus, GdkModifierType(0), ZoomKey::None},
      {GDK_KEY_minus, GDK_SHIFT_MASK, ZoomKey::None},
      {GDK_KEY_minus, GdkModifierType(kCtrl | GDK_MOD1_MASK), ZoomKey::None},
      {GDK_KEY_0, GdkModifierType(kCtrl | GDK_SUPER_MASK), ZoomKey::None},
      {GDK_KEY_1, kCtrl, ZoomKey::None},
      {GDK_KEY_z, kCtrl, ZoomKey::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zoomKeyOf(c.keyval, c.state), c.key) << gdk_keyval_name(c.keyval) << " " << c.state;
}

// Three objects read the same file in turn, so a level can only pass from one to the next through
// the disk. The "quill" folder is not made here: remember() has to create it.
TEST(ZoomLevels, AreKeptPerSiteAndReadBackByTheNextStart) {
  TempFolder home("quill-zoom");
  const std::string file = home.path() + "/quill/zoom-levels.json";
  {
    ZoomLevels levels(file);  // no file yet: every site at 100 %
    EXPECT_EQ(levels.of("example.com"), kDefaultZoom);
    levels.remember("example.com", 1.5);
    levels.remember("other.org", 0.67);
    levels.remember("", 2.0);  // an address without a host: not kept
    EXPECT_EQ(levels.of("example.com"), 1.5);
  }
  // The first object is gone by now, so these levels come from the file and not from its memory.
  ZoomLevels next(file);
  EXPECT_EQ(next.of("example.com"), 1.5);
  EXPECT_EQ(next.of("other.org"), 0.67);
  EXPECT_EQ(next.of("third.net"), kDefaultZoom);
  EXPECT_EQ(next.of(""), kDefaultZoom);
  next.remember("example.com", kDefaultZoom);  // back at 100 %: no entry left
  // Read while `next` is still alive: the entry has to leave the file in remember() itself, not
  // when the object is destroyed.
  EXPECT_EQ(readFile(file).find("example.com"), std::string::npos) << readFile(file);
  // Removing one site's entry must leave the others in the file.
  EXPECT_EQ(ZoomLevels(file).of("other.org"), 0.67);
}

// Content that is no JSON object gives up the whole file, so even "good.org" falls back to 1.0.
// Inside a proper object a bad entry is dropped alone: with "bad.org" set to "big", "good.org"
// still reads 1.25.
TEST(ZoomLevels, BadContentIsReportedAndGivesTheDefaults) {
  TempFolder home("quill-zoom");
  const std::string file = home.path() + "/zoom-levels.json";
  struct Case {
    const char* content;
    double goodSite;  // the level of "good.org" read back
    // A part of the message that must be logged; for a bad entry it names the site, so the report
    // can be traced to it.
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"not json {", 1.0, "are not a JSON object"},
      {"[1.5]", 1.0, "are not a JSON object"},
      {"", 1.0, "are not a JSON object"},
      {"{\"good.org\": 1.25, \"bad.org\": \"big\"}", 1.25, "\"bad.org\" \"big\""},
      {"{\"good.org\": 1.25, \"huge.org\": 1e308}", 1.25, "\"huge.org\""},
      {"{\"good.org\": 1.25, \"tiny.org\": 0.01}", 1.25, "\"tiny.org\""},
      {"{\"good.org\": 1.25, \"neg.org\": -2}", 1.25, "\"neg.org\""},
      {"{\"good.org\": 1.25, \"\": 2}", 1.25, "\"\" 2"},
      {"{\"good.org\": 1.25, \"null.org\": null}", 1.25, "\"null.org\" null"},
  };
  for (const auto& c : cases) {
    writeFile(file, c.content);
    // Made before the levels, so that it hears what reading the file reports, and anew for each
    // case, so that a message from an earlier case cannot satisfy this one.
    LogCapture log;
    ZoomLevels levels(file);
    EXPECT_EQ(levels.of("good.org"), c.goodSite) << c.content;
    EXPECT_EQ(levels.of("bad.org"), kDefaultZoom) << c.content;
    EXPECT_NE(log.text().find(c.logged), std::string::npos) << c.content << "\n" << log.text();
  }
  // A folder where the file should be: reported when read, and again when a level cannot be kept.
  const std::string folder = home.path() + "/a-folder";
  g_mkdir_with_parents(folder.c_str(), 0700);
  // The captures of the loop have ended, as only one may be active. This one gathers both the
  // reading and the keeping failure, which are looked for at the end.
  LogCapture log;
  ZoomLevels levels(folder);
  levels.remember("good.org", 2.0);
  EXPECT_EQ(levels.of("good.org"), 2.0);  // holds until the program ends
  EXPECT_NE(log.text().find("cannot be read"), std::string::npos) << log.text();
  EXPECT_NE(log.text().find("cannot be kept"), std::string::npos) << log.text();
}

}  // namespace
