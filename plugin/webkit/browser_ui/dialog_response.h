// A dialog over the program's window whose answer goes to one callback.
#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace quill::plugin::webkit::browser_ui {

// Shows `dialog`, fitted in its parent (dialog_fit.h), and hands its first response to `answered`,
// while the dialog is still there; the dialog is destroyed right after. What `answered` holds goes
// then, or with the dialog if it is destroyed unanswered (with its parent, or by its owner).
void runDialog(GtkWidget* dialog, std::function<void(GtkDialog* dialog, int response)> answered);

}  // namespace quill::plugin::webkit::browser_ui
