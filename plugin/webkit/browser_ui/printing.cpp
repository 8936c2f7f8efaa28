// Printing: window.print() and the context menu's "Print…" open GTK's print dialog over the
// program's window; the engine's own would open over the off-screen one, where nobody sees it.
#include "platform/glib/handles.h"
#include "plugin/webkit/browser_ui/parts.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

gboolean onPrint(WebKitWebView*, WebKitPrintOperation* operation, gpointer parent) {
  // Returns once the dialog is closed, as the engine's own handling does.
  webkit_print_operation_run_dialog(operation, static_cast<GtkWindow*>(parent));
  return TRUE;
}

}  // namespace

void printPage(WebKitWebView* view, GtkWindow* parent) {
  glib::GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(view));
  webkit_print_operation_run_dialog(operation.get(), parent);
}

Printing::Printing(WebKitWebView* view, GtkWindow* parent)
    : print_(view, "print", G_CALLBACK(onPrint), parent) {}

}  // namespace quill::plugin::webkit::browser_ui
