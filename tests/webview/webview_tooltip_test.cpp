/*
 * Checks where the tooltip is placed, how its text is measured, when it is shown and how it looks.
 * Placement is tested as plain arithmetic; the fixture tests put a tooltip into a real overlay and
 * read its box back from the allocation GTK gave it. A tooltip takes its text through
 * showToolTip() and its anchor from _position, and it appears 500 ms later, which the tests pass
 * in virtual time. GTK then needs real frames before the overlay's layout reflects the change.
 */
#include "webview/src/webview_tooltip.h"

#include <gtest/gtest.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/window.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "platform/async/virtual_time.h"
#include "tests/webview/gtk_wait.h"

namespace quill::webview {
namespace {

using namespace std::chrono_literals;
using quill::testing::waitFor;
using quill::testing::waitFrames;

// On each axis the box starts 15 past the pointer unless that leaves too little room. The limit is
// the surface less the text less 25 across, or less 10 down, and the result never goes below 0.
TEST(TooltipPlacement, FollowsThePointerOrKeepsToTheEdges) {
  struct Case {
    const char* name;
    geometry::Point anchor;
    geometry::Size text;
    geometry::Size surface;
    geometry::Point expected;
  };
  const geometry::Size window{400, 700};
  // Across from 350: 365 is beyond 400 - 80 - 25 = 295, so 295 is used. Down from 658: 673 equals
  // 700 - 17 - 10, so it just fits; from 659 it would be 674, and the limit of 673 takes over. A
  // wrapped text gives 400 - 384 - 25 = -9 and a tall one 700 - 695 - 10 = -5, and both become 0.
  const std::vector<Case> cases = {
      {"room on both sides", {100, 200}, {80, 17}, window, {115, 215}},
      {"against the right and bottom edges", {350, 690}, {80, 17}, window, {295, 673}},
      {"bottom exactly reached goes below", {100, 658}, {80, 17}, window, {115, 673}},
      {"one past the bottom goes against it", {100, 659}, {80, 17}, window, {115, 673}},
      {"right exactly reached goes right", {280, 200}, {80, 17}, window, {295, 215}},
      {"a wrapped text starts at the left edge", {100, 200}, {384, 34}, window, {0, 215}},
      {"taller than the surface starts at the top", {100, 200}, {80, 695}, window, {115, 0}},
      {"no hover yet", {0, 0}, {80, 17}, window, {15, 15}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(placeTooltip(c.anchor, c.text, c.surface), c.expected) << c.name;
}

TEST(TooltipStatusText, NamesTheConstant) {
  EXPECT_EQ(toString(TooltipStatus::prepare), "TooltipStatus.prepare");
  EXPECT_EQ(toString(TooltipStatus::shown), "TooltipStatus.shown");
  EXPECT_EQ(toString(TooltipStatus::hide), "TooltipStatus.hide");
}

// A 400 x 700 window whose surface stand-in fills an overlay, as the browser screen lays it out.
struct TooltipFixture : ::testing::Test {
  static void SetUpTestSuite() { quill::testing::initGtkmm(); }

  async::VirtualTime time;
  Gtk::Window window;
  Gtk::Overlay overlay;
  Gtk::DrawingArea surface;
  // How often the overlay has asked for a child's position, which happens each time it lays the
  // tooltip's entry out.
  int builds = 0;

  void SetUp() override {
    window.set_default_size(400, 700);
    surface.set_hexpand(true);
    surface.set_vexpand(true);
    overlay.add(surface);
    window.add(overlay);
    // Runs ahead of the default handler and returns false, so it counts the request and leaves the
    // placing to others.
    overlay.signal_get_child_position().connect(
        [this](Gtk::Widget*, Gdk::Rectangle&) {
          ++builds;
          return false;
        },
        false);
    window.show_all();
    ASSERT_TRUE(waitFor([&] { return surface.get_allocated_height() == 700; }));
  }

  // An absolute size is in pixels and doesn't vary with the screen's resolution. The expected box
  // sizes hold only while this matches the font the tooltip uses.
  Pango::FontDescription font() {
    auto f = surface.get_pango_context()->get_font_description();
    f.set_absolute_size(14 * PANGO_SCALE);
    return f;
  }
  // The text may use the surface's width less 8 of padding on either side: 400 - 16 = 384.
  geometry::Size measured(const std::string& text) {
    return measureTooltipText(surface.get_pango_context(), font(), text, 400 - 16).size;
  }

  // The white box's rectangle in the overlay, from the entry's real allocation.
  geometry::PixelRect box(WebviewTooltip& tooltip) {
    auto* entry = tooltip.entryWidget();
    int x = 0, y = 0;
    entry->translate_coordinates(overlay, 0, 0, x, y);
    return {x + kTooltipShadowRoom, y + kTooltipShadowRoom,
            entry->get_allocated_width() - 2 * kTooltipShadowRoom,
            entry->get_allocated_height() - 2 * kTooltipShadowRoom};
  }
  // There may be no entry at all, so that is checked before its parent.
  bool inOverlay(WebviewTooltip& tooltip) {
    return tooltip.entryWidget() && tooltip.entryWidget()->get_parent() == &overlay;
  }
  // Shows `text` and lets the overlay lay the entry out.
  void show(WebviewTooltip& tooltip, const std::string& text) {
    tooltip.showToolTip(text);
    time.advance(500ms);
    ASSERT_TRUE(waitFrames(window));
  }
};

TEST_F(TooltipFixture, StatusFollowsTextsAndTheTimer) {
  // Each step is a text (or nullptr for "let 250 ms pass"); after it come the status, whether a
  // timer is pending, and the text whose box is in the overlay ("" for none).
  struct Step {
    // A null pointer lets time pass, while an empty string is a real text that clears the tooltip.
    const char* text;
    TooltipStatus status;
    bool timer;
    const char* inOverlayText;
  };
  using S = TooltipStatus;
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // Two steps of 250 ms make up the 500 ms delay. In the dropped-text case the second text comes
  // at 250 ms and "first" still appears at 500 ms, so a dropped text doesn't restart the timer
  // either.
  const std::vector<Case> cases = {
      {"an empty first text changes nothing", {{"", S::hide, false, ""}}},
      {"shown 500 ms after the text",
       {{"first", S::prepare, true, ""},
        {nullptr, S::prepare, true, ""},
        {nullptr, S::shown, false, "first"}}},
      {"cleared while pending",
       {{"first", S::prepare, true, ""},
        {"", S::hide, false, ""},
        {nullptr, S::hide, false, ""},
        {nullptr, S::hide, false, ""}}},
      {"a second text while pending is dropped",
       {{"first", S::prepare, true, ""},
        {nullptr, S::prepare, true, ""},
        {"a much longer second text", S::prepare, true, ""},
        {nullptr, S::shown, false, "first"},
        {nullptr, S::shown, false, "first"}}},
      {"a new text while shown is dropped until cleared",
       {{"first", S::prepare, true, ""},
        {nullptr, S::prepare, true, ""},
        {nullptr, S::shown, false, "first"},
        {"a much longer second text", S::shown, false, "first"},
        {"", S::hide, false, ""},
        {"", S::hide, false, ""},
        {"a much longer second text", S::prepare, true, ""},
        {nullptr, S::prepare, true, ""},
        {nullptr, S::shown, false, "a much longer second text"}}},
      {"blanks are a text",
       {{"   ", S::prepare, true, ""},
        {nullptr, S::prepare, true, ""},
        {nullptr, S::shown, false, "   "}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WebviewTooltip tooltip(surface);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const auto& step = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      if (step.text) {
        tooltip.showToolTip(step.text);
      } else {
        time.advance(250ms);
      }
      // The entry is added or removed through GTK, so a frame has to pass before the overlay is
      // examined.
      ASSERT_TRUE(waitFrames(window, 1));
      EXPECT_EQ(toString(tooltip.status()), toString(step.status));
      EXPECT_EQ(time.pendingTimers(), step.timer ? 1u : 0u);
      const std::string expected = step.inOverlayText;
      EXPECT_EQ(inOverlay(tooltip), !expected.empty());
      if (!expected.empty() && inOverlay(tooltip)) {
        // The width tells which text is shown: the second text is much longer than "first", so the
        // box would be wider if it had replaced it. 16 is the padding of both sides.
        EXPECT_EQ(box(tooltip).width, measured(expected).width + 16) << "box of the shown text";
      }
    }
    // Cancels a pending timer and hides the box, so the next case starts with no timers and an
    // empty overlay.
    tooltip.showToolTip("");
  }
}

TEST_F(TooltipFixture, MeasuresAtMostFiveLinesWithinTheWidth) {
  // The height of one line in the tooltip's font; the cases expect exact multiples of it, so five
  // lines measure 5 * line.
  const double line = measured("Ag").height;
  struct Case {
    const char* name;
    std::string text;
    double width;  // 0: narrower than the surface
    int lines;
    bool ellipsized;
  };
  std::string longText;
  for (int i = 0; i < 80; ++i) longText += "word" + std::to_string(i) + " ";
  // A text that wraps reports the full 384 even if its longest line is shorter. Texts that fit
  // report their own width, which depends on the font, so for them 0 stands for anything below
  // 384.
  const std::vector<Case> cases = {
      {"one short line", "Hello", 0, 1, false},
      {"its own line breaks", "first\nsecond line", 0, 2, false},
      {"a text that wraps measures the full width", longText.substr(0, 80), 384, 2, false},
      {"a long text stops after five lines", longText, 384, 5, true},
      {"many short lines stop after five", "a\nb\nc\nd\ne\nf\ng\nh", 0, 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = measureTooltipText(surface.get_pango_context(), font(), c.text, 384);
    if (c.width > 0) {
      EXPECT_EQ(m.size.width, c.width);
    } else {
      EXPECT_LT(m.size.width, 384);
    }
    EXPECT_EQ(m.layout->get_line_count(), c.lines);
    EXPECT_EQ(m.size.height, c.lines * line);
    const std::string shown = m.layout->get_text();
    // A cut text shows in one of two ways: Pango shortened it, which get_text() doesn't reveal, or
    // the text itself ends with an ellipsis.
    const bool ellipsis = m.layout->is_ellipsized() || shown.ends_with("\u2026");
    EXPECT_EQ(ellipsis, c.ellipsized) << shown;
  }
}

TEST_F(TooltipFixture, PlacesTheBoxFromTheLastHoverWithoutDrifting) {
  WebviewTooltip tooltip(surface);
  const std::string text = "Tooltip text";
  const geometry::Size size = measured(text);

  // No hover before the first build: placed from the window's corner.
  show(tooltip, text);
  // The anchor is still {0, 0}, so the box starts at 15, 15. It is the text plus 8 on the left and
  // right and 4 above and below.
  EXPECT_EQ(box(tooltip),
            (geometry::PixelRect{15, 15, int(size.width) + 16, int(size.height) + 8}));

  // A shown tooltip stays where it is while the pointer moves.
  tooltip._position = {100, 200};
  ASSERT_TRUE(waitFrames(window));
  EXPECT_EQ(box(tooltip).x, 15);

  // Each later build places it from the last hover, however many builds there are.
  for (int rebuild = 0; rebuild < 2; ++rebuild) {
    // The count is taken before the request, so the wait ends only after a layout that came later.
    const int before = builds;
    overlay.queue_resize();
    ASSERT_TRUE(waitFor([&] { return builds > before; }));
    // Both rounds expect the same place. If a layout started from the box's previous position, the
    // second would be off by another 15.
    EXPECT_EQ(box(tooltip),
              (geometry::PixelRect{115, 215, int(size.width) + 16, int(size.height) + 8}))
        << rebuild;
  }

  // Against the right and bottom edges, under the pointer.
  tooltip._position = {350, 690};
  overlay.queue_resize();
  ASSERT_TRUE(waitFrames(window));
  const auto edge = box(tooltip);
  // With so little room the pointer no longer matters: the place follows from the surface and text
  // sizes alone.
  EXPECT_EQ(edge.x, 400 - size.width - 25);
  EXPECT_EQ(edge.y, 700 - size.height - 10);
}

TEST_F(TooltipFixture, AWrappedTextFillsTheWidth) {
  WebviewTooltip tooltip(surface);
  std::string text;
  for (int i = 0; i < 20; ++i) text += "wrapping ";
  tooltip._position = {100, 200};
  show(tooltip, text);
  // The wrapped text counts as 384 wide, which with 16 of padding is the whole 400, and the left
  // edge is held at 0.
  EXPECT_EQ(box(tooltip).x, 0);
  EXPECT_EQ(box(tooltip).width, 400);
}

TEST_F(TooltipFixture, ScreenshotShowsAWhiteBoxNearThePointer) {
  // A plain dark page lets the white box and its shadow be told apart by colour. Returning true
  // ends the drawing of the surface there.
  surface.signal_draw().connect([](const Cairo::RefPtr<Cairo::Context>& cr) {
    cr->set_source_rgb(0.1, 0.2, 0.6);
    cr->paint();
    return true;
  });
  WebviewTooltip tooltip(surface);
  tooltip._position = {100, 200};
  show(tooltip, "Screenshot");
  ASSERT_TRUE(waitFrames(window, 3));

  auto shot = Gdk::Pixbuf::create(window.get_window(), 0, 0, 400, 700);
  ASSERT_TRUE(shot);
  auto pixel = [&](int x, int y) {
    const guint8* p = shot->get_pixels() + y * shot->get_rowstride() + x * shot->get_n_channels();
    return std::vector<int>{p[0], p[1], p[2]};
  };
  const std::vector<int> white{255, 255, 255};
  const auto b = box(tooltip);
  EXPECT_EQ(b.x, 115);
  EXPECT_EQ(b.y, 215);
  // Three pixels in is within the 8 of padding, so no letter can cover the sample.
  EXPECT_EQ(pixel(b.x + 3, b.y + b.height / 2), white) << "inside the box, left padding";
  EXPECT_EQ(pixel(b.x + b.width - 3, b.y + 2), white) << "inside the box, top right";
  EXPECT_NE(pixel(b.x, b.y), white) << "rounded corner";
  const auto page = pixel(5, 690);
  EXPECT_EQ(pixel(110, 210), page) << "the page beside the box";
  // One pixel left of the box. Blue is the page's strongest channel, so darkening shows best
  // there.
  const auto shadow = pixel(b.x - 1, b.y + b.height / 2);
  EXPECT_LT(shadow[2], page[2]) << "shadow darkens the page next to the box";
  // Looks along the middle row, inside the padding. The page's red is below 100 as well, so the
  // scan must not leave the box; within it, only letters are that dark.
  bool text = false;
  for (int x = b.x + 8; x < b.x + b.width - 8; ++x)
    text = text || pixel(x, b.y + b.height / 2)[0] < 100;
  EXPECT_TRUE(text) << "black text in the box";
}

TEST(TooltipConstruction, FailsWithoutAnEnclosingOverlay) {
  quill::testing::initGtkmm();
  Gtk::Window window;
  Gtk::DrawingArea surface;
  window.add(surface);
  // The surface sits directly in a window, so the search for an overlay among its ancestors finds
  // none, and the constructor throws.
  EXPECT_THROW(WebviewTooltip{surface}, std::runtime_error);
}

}  // namespace
}  // namespace quill::webview
