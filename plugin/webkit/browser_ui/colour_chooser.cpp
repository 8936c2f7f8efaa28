// <input type=color>: a colour chooser of ours over the program's window, a palette that fits the
// window's width (the engine's own dialog, and GTK's palette of nine columns, are wider than it).
#include <iterator>
#include <memory>
#include <vector>

#include "platform/glib/handles.h"
#include "platform/text/translation.h"
#include "plugin/webkit/browser_ui/dialog_response.h"
#include "plugin/webkit/browser_ui/parts.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

// A request the page waits on: answered once, by the user or, if the dialog goes unanswered, by
// a cancel; left alone once the engine has ended it (the input went away).
struct PendingColour {
  PendingColour(WebKitColorChooserRequest* request, GtkWidget* dialog)
      : request(glib::retain(request)), dialog(dialog) {}
  ~PendingColour() {
    if (!ended) webkit_color_chooser_request_cancel(request.get());
  }

  void answer(const GdkRGBA* colour) {
    ended = true;
    engineEnded = {};
    if (colour != nullptr) {
      webkit_color_chooser_request_set_rgba(request.get(), colour);
      webkit_color_chooser_request_finish(request.get());
    } else {
      webkit_color_chooser_request_cancel(request.get());
    }
  }

  glib::GObjectPtr<WebKitColorChooserRequest> request;
  GtkWidget* dialog;  // which holds this
  bool ended = false;
  glib::SignalConnection engineEnded;
};

// The desktop's palette (GNOME's), a row for each hue from light to dark: five columns fit the
// window where GTK's nine do not.
constexpr int kShades = 5;
constexpr const char* kPalette[] = {
    "#99c1f1", "#62a0ea", "#3584e4", "#1c71d8", "#1a5fb4",  // blue
    "#8ff0a4", "#57e389", "#33d17a", "#2ec27e", "#26a269",  // green
    "#f9f06b", "#f8e45c", "#f6d32d", "#f5c211", "#e5a50a",  // yellow
    "#ffbe6f", "#ffa348", "#ff7800", "#e66100", "#c64600",  // orange
    "#f66151", "#ed333b", "#e01b24", "#c01c28", "#a51d2d",  // red
    "#dc8add", "#c061cb", "#9141ac", "#813d9c", "#613583",  // purple
    "#cdab8f", "#b5835a", "#986a44", "#865e3c", "#63452c",  // brown
    "#ffffff", "#f6f5f4", "#deddda", "#c0bfbc", "#9a9996",  // light
    "#77767b", "#5e5c64", "#3d3846", "#241f31", "#000000",  // dark
};

void usePalette(GtkColorChooser* chooser) {
  std::vector<GdkRGBA> colours(std::size(kPalette));
  for (std::size_t i = 0; i < colours.size(); ++i) gdk_rgba_parse(&colours[i], kPalette[i]);
  gtk_color_chooser_add_palette(chooser, GTK_ORIENTATION_HORIZONTAL, kShades, 0, nullptr);
  gtk_color_chooser_add_palette(chooser, GTK_ORIENTATION_HORIZONTAL, kShades, int(colours.size()),
                                colours.data());
}

void onColourActivated(GtkColorChooser*, GdkRGBA*, gpointer dialog) {
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
}

// The dialog goes, and this with it.
void onEngineEnded(WebKitColorChooserRequest*, gpointer pendingData) {
  auto* pending = static_cast<PendingColour*>(pendingData);
  pending->ended = true;
  gtk_widget_destroy(pending->dialog);
}

gboolean onRunColourChooser(WebKitWebView*, WebKitColorChooserRequest* request,
                            gpointer parentData) {
  auto* parent = static_cast<GtkWindow*>(parentData);
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      _("Choose a Colour"), parent,
      GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), _("_Cancel"),
      GTK_RESPONSE_CANCEL, _("_Select"), GTK_RESPONSE_OK, nullptr);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  GtkWidget* chooser = gtk_color_chooser_widget_new();
  g_object_set(chooser, "show-editor", FALSE, nullptr);
  gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(chooser), FALSE);
  usePalette(GTK_COLOR_CHOOSER(chooser));
  GdkRGBA current;
  webkit_color_chooser_request_get_rgba(request, &current);
  gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(chooser), &current);
  // A double click or Return on a swatch chooses it, as in GTK's own dialog.
  g_signal_connect_object(chooser, "color-activated", G_CALLBACK(onColourActivated), dialog,
                          GConnectFlags(0));
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(content), 6);
  gtk_container_add(GTK_CONTAINER(content), chooser);

  auto pending = std::make_shared<PendingColour>(request, dialog);
  pending->engineEnded =
      glib::SignalConnection(request, "finished", G_CALLBACK(onEngineEnded), pending.get());
  runDialog(dialog, [pending, chooser](GtkDialog*, int response) {
    if (response != GTK_RESPONSE_OK) return pending->answer(nullptr);
    GdkRGBA chosen;
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(chooser), &chosen);
    pending->answer(&chosen);
  });
  return TRUE;
}

}  // namespace

ColourChooser::ColourChooser(WebKitWebView* view, GtkWindow* parent)
    : runColourChooser_(view, "run-color-chooser", G_CALLBACK(onRunColourChooser), parent) {}

}  // namespace quill::plugin::webkit::browser_ui
