// A page whose script never yields: the user is asked whether to reload it or to wait.
#include <chrono>
#include <memory>
#include <string>

#include "platform/async/loop.h"
#include "platform/glib/handles.h"
#include "platform/log/log.h"
#include "platform/text/escape.h"
#include "platform/text/translation.h"
#include "plugin/webkit/browser_ui/dialog_fit.h"
#include "plugin/webkit/browser_ui/parts.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

// How long the engine's report that the web process does not answer must stand before the user is
// asked, and asked again after "Wait". Counted from the report: the engine itself reports only
// after some seconds without an answer to the input or command it sent.
constexpr std::chrono::seconds kUnresponsiveDelay{5};

constexpr int kReload = GTK_RESPONSE_ACCEPT;

std::string pageAddress(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return text::escapeControlCharacters(uri != nullptr ? uri : "");
}

}  // namespace

UnresponsivePage::UnresponsivePage(WebKitWebView* view, GtkWindow* parent)
    : view_(view),
      parent_(parent),
      responsiveness_(view, "notify::is-web-process-responsive", G_CALLBACK(onResponsiveness),
                      this),
      terminated_(view, "web-process-terminated", G_CALLBACK(onTerminated), this) {}

UnresponsivePage::~UnresponsivePage() { settle(); }

void UnresponsivePage::onResponsiveness(GObject*, GParamSpec*, gpointer self) {
  async::runAsEvent([&] { static_cast<UnresponsivePage*>(self)->responsivenessChanged(); });
}

// A process that ended, for whatever reason, has nothing left to answer.
void UnresponsivePage::onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                    gpointer self) {
  async::runAsEvent([&] { static_cast<UnresponsivePage*>(self)->settle(); });
}

bool UnresponsivePage::responsive() const {
  return webkit_web_view_get_is_web_process_responsive(view_);
}

void UnresponsivePage::responsivenessChanged() {
  if (responsive()) {
    if (question_ != nullptr) log::message(pageAddress(view_) + " answers again");
    settle();
  } else if (question_ == nullptr && !asking_.isActive()) {
    askLater();
  }
}

void UnresponsivePage::askLater() {
  asking_ = async::Timer::start(kUnresponsiveDelay, [this] {
    if (!responsive()) ask();
  });
}

void UnresponsivePage::ask() {
  log::message(pageAddress(view_) + " is not responding: asking whether to reload it");
  question_ = gtk_message_dialog_new(parent_, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                     GTK_BUTTONS_NONE, _("The page is not responding"));
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(question_),
      _("Reload it to get it back, or wait for it to answer. What it has not saved is lost when "
        "it is reloaded."));
  gtk_dialog_add_buttons(GTK_DIALOG(question_), _("_Wait"), GTK_RESPONSE_CANCEL, _("_Reload"),
                         kReload, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(question_), kReload);
  // Connected with the question, which goes before this does (see settle()).
  g_signal_connect(question_, "response", G_CALLBACK(onAnswer), this);
  g_signal_connect(question_, "destroy", G_CALLBACK(onQuestionDestroyed), this);
  fitInParent(GTK_WINDOW(question_));
  gtk_window_present(GTK_WINDOW(question_));
}

void UnresponsivePage::onAnswer(GtkDialog*, int response, gpointer self) {
  async::runAsEvent([&] { static_cast<UnresponsivePage*>(self)->answered(response); });
}

void UnresponsivePage::onQuestionDestroyed(GtkWidget*, gpointer self) {
  static_cast<UnresponsivePage*>(self)->question_ = nullptr;
}

void UnresponsivePage::answered(int response) {
  settle();
  if (response != kReload) {  // "Wait", or the question closed
    askLater();
    return;
  }
  log::message("Ending the web process of " + pageAddress(view_) + " and reloading the page");
  webkit_web_view_terminate_web_process(view_);
  webkit_web_view_reload(view_);
}

void UnresponsivePage::settle() {
  asking_.cancel();
  if (question_ != nullptr) gtk_widget_destroy(question_);
}

}  // namespace quill::plugin::webkit::browser_ui
