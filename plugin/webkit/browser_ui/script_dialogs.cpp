// alert, confirm, prompt and the leave-page question: dialogs modal to the program's window. A page
// that opens one after another (alert() in a loop) can be told to stop.
#include <chrono>
#include <memory>

#include "platform/async/loop.h"
#include "platform/glib/handles.h"
#include "platform/log/log.h"
#include "platform/text/escape.h"
#include "platform/text/translation.h"
#include "plugin/webkit/browser_ui/dialog_response.h"
#include "plugin/webkit/browser_ui/parts.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

// A dialog that opens this soon after the page's previous one closed is taken for a loop and
// offers to stop them. A script that loops opens its next dialog at once; a person reading a page
// that asks twice on purpose takes longer than this to trigger the second question.
constexpr std::chrono::seconds kDialogLoopWindow{3};

}  // namespace

// A navigation starts afresh.
struct ScriptDialogs::Page {
  explicit Page(GtkWindow* parent) : parent(parent) {}
  ~Page() { recentlyClosed.cancel(); }

  GtkWindow* parent;
  unsigned navigation = 0;      // counts the documents the view has committed
  async::Timer recentlyClosed;  // running for kDialogLoopWindow after a dialog closed
  bool silenced = false;        // the user asked for no more dialogs from this page
};

namespace {

using PageDialogs = ScriptDialogs::Page;

struct ScriptDialogUnref {
  void operator()(WebKitScriptDialog* dialog) const { webkit_script_dialog_unref(dialog); }
};

// The page waits for its answer until the dialog closes; its view is held until then. An answer
// given after a navigation, or once the view's dialogs part is gone, is the old page's.
struct PendingScriptDialog {
  std::unique_ptr<WebKitScriptDialog, ScriptDialogUnref> request;
  glib::GObjectPtr<WebKitWebView> view;
  std::weak_ptr<PageDialogs> page;
  unsigned navigation;
  GtkWidget* entry = nullptr;    // prompt only
  GtkWidget* silence = nullptr;  // "no more dialogs", from the page's second dialog in a row
};

void answer(PendingScriptDialog* pending, int response) {
  WebKitScriptDialog* request = pending->request.get();
  const auto page = pending->page.lock();
  if (page != nullptr && page->navigation == pending->navigation) {
    if (pending->silence != nullptr &&
        gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(pending->silence)))
      page->silenced = true;
    page->recentlyClosed = async::Timer::start(kDialogLoopWindow, [] {});
  }
  bool accepted = response == GTK_RESPONSE_OK;
  switch (webkit_script_dialog_get_dialog_type(request)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(request, accepted);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // Not setting a text answers null, as a cancelled prompt does.
      if (accepted)
        webkit_script_dialog_prompt_set_text(request,
                                             gtk_entry_get_text(GTK_ENTRY(pending->entry)));
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      break;
  }
  webkit_script_dialog_close(request);
}

// The page's address heads the dialog, so a page cannot pass its text off as the program's.
void setTitleFromPage(GtkWindow* dialog, WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  glib::GUriPtr parsed(uri != nullptr ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr);
  if (parsed == nullptr) return;
  const char* host = g_uri_get_host(parsed.get());
  gtk_window_set_title(dialog, host != nullptr && *host ? host : uri);
}

// A silenced page's alert, confirm and prompt answer as if dismissed: confirm() false, prompt()
// null. The leave-page question is always asked: dismissed, it would keep the user on the page.
bool answeredSilently(WebKitWebView* view, WebKitScriptDialog* request, const PageDialogs& page) {
  WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(request);
  if (!page.silenced || type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return false;
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM)
    webkit_script_dialog_confirm_set_confirmed(request, FALSE);
  const char* uri = webkit_web_view_get_uri(view);
  log::debug(text::escapeControlCharacters(
      "A dialog of " + std::string(uri != nullptr ? uri : "") +
      " was answered without being shown: the user asked for no more from this page"));
  return true;
}

gboolean onScriptDialog(WebKitWebView* view, WebKitScriptDialog* request, gpointer pageData) {
  const auto& page = *static_cast<std::shared_ptr<PageDialogs>*>(pageData);
  if (answeredSilently(view, request, *page)) return TRUE;
  GtkWindow* parent = page->parent;
  WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(request);
  bool question = type != WEBKIT_SCRIPT_DIALOG_ALERT;
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      question ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
      webkit_script_dialog_get_message(request));
  setTitleFromPage(GTK_WINDOW(dialog), view);
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("_Stay"), GTK_RESPONSE_CANCEL, _("_Leave"),
                           GTK_RESPONSE_OK, nullptr);
  } else if (question) {
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("_Cancel"), GTK_RESPONSE_CANCEL, _("_OK"),
                           GTK_RESPONSE_OK, nullptr);
  } else {
    gtk_dialog_add_button(GTK_DIALOG(dialog), _("_OK"), GTK_RESPONSE_OK);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  auto pending = std::make_shared<PendingScriptDialog>(PendingScriptDialog{
      std::unique_ptr<WebKitScriptDialog, ScriptDialogUnref>(webkit_script_dialog_ref(request)),
      glib::retain(view), page, page->navigation});
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    pending->entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(pending->entry),
                       webkit_script_dialog_prompt_get_default_text(request));
    gtk_entry_set_activates_default(GTK_ENTRY(pending->entry), TRUE);
    gtk_box_pack_start(GTK_BOX(area), pending->entry, FALSE, FALSE, 0);
  }
  if (type != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM && page->recentlyClosed.isActive()) {
    pending->silence = gtk_check_button_new_with_label(_("Don't show more dialogs from this page"));
    gtk_box_pack_start(GTK_BOX(area), pending->silence, FALSE, FALSE, 0);
  }
  runDialog(dialog, [pending](GtkDialog*, int response) { answer(pending.get(), response); });
  return TRUE;
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer pageData) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* page = static_cast<PageDialogs*>(pageData);
  ++page->navigation;
  page->recentlyClosed.cancel();
  page->silenced = false;
}

}  // namespace

ScriptDialogs::ScriptDialogs(WebKitWebView* view, GtkWindow* parent)
    : page_(std::make_shared<Page>(parent)),
      dialog_(view, "script-dialog", G_CALLBACK(onScriptDialog), &page_),
      loadChanged_(view, "load-changed", G_CALLBACK(onLoadChanged), page_.get()) {}

}  // namespace quill::plugin::webkit::browser_ui
