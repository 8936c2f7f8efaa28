#include "plugin/webkit/browser_ui/dialog_fit.h"

#include <algorithm>
#include <vector>

namespace quill::plugin::webkit::browser_ui {
namespace {

constexpr int kMargin = 8;        // each side, between the dialog and the window's edge
constexpr int kFewestChars = 12;  // no text is wrapped narrower than this

// Every label of `widget`'s tree, internal children included, but those of buttons.
void collectLabels(GtkWidget* widget, std::vector<GtkLabel*>& labels) {
  if (GTK_IS_LABEL(widget)) {
    GtkWidget* parent = gtk_widget_get_parent(widget);
    if (!GTK_IS_BUTTON(parent) || GTK_IS_CHECK_BUTTON(parent)) labels.push_back(GTK_LABEL(widget));
    return;
  }
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer found) {
          collectLabels(child, *static_cast<std::vector<GtkLabel*>*>(found));
        },
        &labels);
}

int naturalWidth(GtkWindow* dialog) {
  int natural = 0;
  gtk_widget_get_preferred_width(GTK_WIDGET(dialog), nullptr, &natural);
  return natural;
}

}  // namespace

void fitInParent(GtkWindow* dialog) {
  GtkWindow* parent = gtk_window_get_transient_for(dialog);
  if (parent == nullptr) return;
  int parentWidth = 0;
  gtk_window_get_size(parent, &parentWidth, nullptr);
  const int limit = parentWidth - 2 * kMargin;
  if (naturalWidth(dialog) <= limit) return;
  std::vector<GtkLabel*> labels;
  collectLabels(GTK_WIDGET(dialog), labels);
  for (GtkLabel* label : labels) gtk_label_set_line_wrap(label, TRUE);
  // Narrower by a few characters at a time: a label's natural width follows its widest line,
  // which only measuring tells.
  for (int chars = 60; naturalWidth(dialog) > limit && chars > kFewestChars; chars -= 4)
    for (GtkLabel* label : labels) gtk_label_set_max_width_chars(label, chars);
  gtk_window_set_default_size(dialog, std::min(naturalWidth(dialog), limit), -1);
}

}  // namespace quill::plugin::webkit::browser_ui
