/*
 * Builds dialog forms as a two-column grid, with right-aligned labels in column 0 and their fields
 * in column 1, which takes the spare width.
 */
#include "plugin/webkit/browser_ui/labelled_rows.h"

namespace quill::plugin::webkit::browser_ui {

GtkGrid* labelledRows() {
  GtkWidget* grid = gtk_grid_new();
  gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  return GTK_GRID(grid);
}

void addLabelledRow(GtkGrid* form, int row, const char* mnemonic, GtkWidget* field) {
  GtkWidget* label = gtk_label_new_with_mnemonic(mnemonic);
  gtk_label_set_xalign(GTK_LABEL(label), 1);
  // Sharing a row does not link the two: without this the label's mnemonic key would have no field
  // to act on.
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), field);
  gtk_widget_set_hexpand(field, TRUE);
  gtk_grid_attach(form, label, 0, row, 1, 1);
  gtk_grid_attach(form, field, 1, row, 1, 1);
}

}  // namespace quill::plugin::webkit::browser_ui
