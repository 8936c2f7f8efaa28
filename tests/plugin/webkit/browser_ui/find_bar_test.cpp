// The find bar on the real engine: what it says it found, beside where the page's selection shows
// the match to be; the keys it takes and gives back; its width with its longest count.
#include "plugin/webkit/browser_ui/find_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/plugin/webkit/browser_ui/harness.h"

namespace quill::plugin::testing {
namespace {

using webkit::browser_ui::FindBar;

constexpr const char* kThreeKiwis =
    "<p><span id=k1>Kiwi</span> and <span id=k2>kiwi</span>, then <span id=k3>KIWI</span></p>";

struct Bar {
  Bar() : bar(world().view, world().parent, [this](GtkWindow* w) { keysTo.push_back(w); }) {}

  GtkWidget* entry() const { return findAll(bar.window(), GTK_TYPE_ENTRY).at(0); }
  // The bar's one label.
  std::string count() const {
    return gtk_label_get_text(GTK_LABEL(findAll(bar.window(), GTK_TYPE_LABEL).at(0)));
  }
  void type(const char* text) const { gtk_entry_set_text(GTK_ENTRY(entry()), text); }
  bool says(const std::string& text) const {
    return waitUntil([&] { return count() == text; }, 10);
  }

  std::vector<GtkWindow*> keysTo;
  FindBar bar;
};

std::string selectedAt() {
  return evaluate(
      "(() => { const s = getSelection(); return s.anchorNode ? s.anchorNode.parentNode.id + ' ' "
      "+ String(s) : ''; })()");
}

TEST(FindBarTest, CountsTheMatchesItStepsThroughAroundThePage) {
  loadPage("/kiwis", kThreeKiwis);
  Bar b;
  b.bar.open();
  ASSERT_TRUE(b.bar.isOpen());
  b.type("kiwi");
  ASSERT_TRUE(b.says("1 of 3"));
  EXPECT_EQ(selectedAt(), "k1 Kiwi");
  struct Step {
    bool next;
    const char* count;
    const char* selected;
  };
  for (const Step& step : {Step{true, "2 of 3", "k2 kiwi"}, Step{true, "3 of 3", "k3 KIWI"},
                           Step{true, "1 of 3", "k1 Kiwi"}, Step{false, "3 of 3", "k3 KIWI"},
                           Step{false, "2 of 3", "k2 kiwi"}}) {
    if (step.next)
      b.bar.next();
    else
      b.bar.previous();
    EXPECT_TRUE(b.says(step.count)) << step.count << ", not " << b.count();
    EXPECT_EQ(selectedAt(), step.selected);
  }
  // Quick steps, each answered in turn.
  b.bar.next();
  b.bar.next();
  b.bar.next();
  EXPECT_TRUE(b.says("2 of 3")) << b.count();
  EXPECT_EQ(selectedAt(), "k2 kiwi");
}

TEST(FindBarTest, SaysWhenNothingIsFoundAndClearsForNoText) {
  loadPage("/kiwis", kThreeKiwis);
  Bar b;
  b.bar.open();
  b.type("kiwis");
  ASSERT_TRUE(b.says("No matches"));
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(b.entry()), "error"));
  b.bar.next();  // nothing to go to
  EXPECT_TRUE(b.says("No matches"));
  b.type("");
  EXPECT_TRUE(b.says(""));
  EXPECT_FALSE(gtk_style_context_has_class(gtk_widget_get_style_context(b.entry()), "error"));
}

TEST(FindBarTest, TakesTheKeysWhileOpenAndLooksAgainOnlyWhenAsked) {
  loadPage("/kiwis", kThreeKiwis);
  Bar b;
  b.bar.open();
  EXPECT_TRUE(waitUntil([&] { return gtk_widget_get_visible(b.bar.window()); }));
  b.type("kiwi");
  ASSERT_TRUE(b.says("1 of 3"));
  b.bar.close();
  EXPECT_FALSE(gtk_widget_get_visible(b.bar.window()));
  EXPECT_EQ(b.keysTo, (std::vector<GtkWindow*>{GTK_WINDOW(b.bar.window()), nullptr}));
  b.bar.close();  // once closed, nothing more
  EXPECT_EQ(b.keysTo.size(), 2u);
  // Opened again: the old text, nothing looked for yet; the next step looks for it.
  b.bar.open();
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(b.entry())), "kiwi");
  EXPECT_EQ(b.count(), "");
  b.bar.next();
  EXPECT_TRUE(b.says("1 of 3")) << b.count();
  // A step while closed opens the bar.
  b.bar.close();
  b.bar.previous();
  EXPECT_TRUE(b.bar.isOpen());
}

TEST(FindBarTest, StopsCountingPastAThousandAndStaysInTheWindow) {
  std::string many = "<p>";
  for (int i = 0; i < 1001; ++i) many += "ab ";
  loadPage("/many", many + "</p>");
  Bar b;
  b.bar.open();
  b.type("ab");
  ASSERT_TRUE(b.says("More than 1000 matches")) << b.count();
  waitForFrame(b.bar.window());
  int width = 0;
  gtk_widget_get_preferred_width(b.bar.window(), &width, nullptr);
  EXPECT_LE(width, 400);
  EXPECT_LE(gtk_widget_get_allocated_width(b.bar.window()), 400);
  // Its longest count shows whole ("Plus de 1000 résultats" in French is as long).
  GtkWidget* count = findAll(b.bar.window(), GTK_TYPE_LABEL).at(0);
  EXPECT_FALSE(pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(count))));
}

}  // namespace
}  // namespace quill::plugin::testing
