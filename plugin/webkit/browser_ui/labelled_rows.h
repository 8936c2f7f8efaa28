// The form of our dialogs: fields one under the other, each after its label.
#pragma once

#include <gtk/gtk.h>

namespace quill::plugin::webkit::browser_ui {

// An empty form, spaced and bordered as the desktop's dialogs are.
GtkGrid* labelledRows();

// `field` on `row` of `form`, after the label `mnemonic` (with its "_" key), which gives it the
// focus.
void addLabelledRow(GtkGrid* form, int row, const char* mnemonic, GtkWidget* field);

}  // namespace quill::plugin::webkit::browser_ui
