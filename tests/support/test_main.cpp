#include <gtk/gtk.h>
#include <gtest/gtest.h>

// Tests that need a display get GTK; the others run without one.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  gtk_init_check(&argc, &argv);
  return RUN_ALL_TESTS();
}
