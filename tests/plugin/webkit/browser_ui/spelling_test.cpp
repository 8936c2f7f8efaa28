/*
 * Checks the languages that spellingLanguages() picks from a null-terminated locale list. The
 * results keep the list's order without codesets, modifiers, repeats, "C" or "POSIX"; where that
 * leaves nothing, as with "POSIX" and "C.UTF-8", they are fr_FR and en_US.
 */
#include "plugin/webkit/browser_ui/spelling.h"

#include <gtest/gtest.h>

namespace quill::plugin::webkit::browser_ui {
namespace {

TEST(SpellingLanguages, AreTheEnvironmentsElseFrenchAndEnglish) {
  using Names = std::vector<const char*>;
  const struct {
    Names names;  // as g_get_language_names() lists them
    std::vector<std::string> languages;
  } cases[] = {
      {{"fr_CA.UTF-8", "fr_CA", "fr.UTF-8", "fr", "C", nullptr}, {"fr_CA", "fr"}},
      {{"de_DE@euro", "de_DE", "de", "en_GB", "en", "C", nullptr}, {"de_DE", "de", "en_GB", "en"}},
      {{"C", nullptr}, {"fr_FR", "en_US"}},
      {{"POSIX", "C.UTF-8", nullptr}, {"fr_FR", "en_US"}},
  };
  for (const auto& c : cases) EXPECT_EQ(spellingLanguages(c.names.data()), c.languages);
}

}  // namespace
}  // namespace quill::plugin::webkit::browser_ui
