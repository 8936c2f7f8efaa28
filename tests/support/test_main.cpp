#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "platform/text/translation.h"

// Tests that need a display get GTK; the others run without one. Our texts come from the build's
// own catalogues, in the language the test's environment asks for.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  quill::text::setUpTranslations(QUILL_LOCALE_FOLDER);
  gtk_init_check(&argc, &argv);
  return RUN_ALL_TESTS();
}
