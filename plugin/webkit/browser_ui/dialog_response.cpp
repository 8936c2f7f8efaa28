#include "plugin/webkit/browser_ui/dialog_response.h"

#include <memory>
#include <utility>

#include "platform/glib/handles.h"
#include "plugin/webkit/browser_ui/dialog_fit.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

constexpr const char* kAnswerKey = "quill-dialog-answer";

struct Answer {
  std::function<void(GtkDialog*, int)> answered;
};

void onResponse(GtkDialog* dialog, int response, gpointer answerData) {
  auto* answer = static_cast<Answer*>(answerData);
  if (!answer->answered) return;  // answered already: the dialog is on its way out
  auto answered = std::exchange(answer->answered, nullptr);
  answered(dialog, response);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

void runDialog(GtkWidget* dialog, std::function<void(GtkDialog*, int)> answered) {
  auto* answer =
      glib::keepWith(dialog, std::make_unique<Answer>(Answer{std::move(answered)}), kAnswerKey);
  g_signal_connect(dialog, "response", G_CALLBACK(onResponse), answer);
  // GTK's file chooser is wider than the window whatever its texts (its places and its file list
  // side by side): it is left as GTK lays it out.
  // Its parts are shown first, for fitting to measure them.
  gtk_container_foreach(
      GTK_CONTAINER(dialog), [](GtkWidget* part, gpointer) { gtk_widget_show_all(part); }, nullptr);
  if (!GTK_IS_FILE_CHOOSER(dialog)) fitInParent(GTK_WINDOW(dialog));
  gtk_widget_show_all(dialog);
}

}  // namespace quill::plugin::webkit::browser_ui
