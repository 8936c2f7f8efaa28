// A page whose script never yields: the user is asked whether to reload it or to wait.
#include <chrono>
#include <memory>
#include <string>

#include "platform/async/loop.h"
#include "platform/glib/handles.h"
#include "platform/log/log.h"
#include "platform/text/escape.h"
#include "plugin/webkit/browser_ui/handlers.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

// How long the engine's report that the web process does not answer must stand before the user is
// asked, and asked again after "Wait". Counted from the report: the engine itself reports only
// after some seconds without an answer to the input or command it sent.
constexpr std::chrono::seconds kUnresponsiveDelay{5};

constexpr const char* kUnresponsivePageKey = "quill-unresponsive-page";
constexpr int kReload = GTK_RESPONSE_ACCEPT;

std::string pageAddress(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return text::escapeControlCharacters(uri != nullptr ? uri : "");
}

// The question is not modal: the program's window, its buttons included, goes on working, and the
// question goes away by itself when the page answers again.
class UnresponsivePage {
 public:
  UnresponsivePage(WebKitWebView* view, GtkWindow* parent) : view_(view), parent_(parent) {}
  UnresponsivePage(const UnresponsivePage&) = delete;
  UnresponsivePage& operator=(const UnresponsivePage&) = delete;
  ~UnresponsivePage() { settle(); }

  static void onResponsiveness(GObject*, GParamSpec*, gpointer self) {
    async::runAsEvent([&] { static_cast<UnresponsivePage*>(self)->responsivenessChanged(); });
  }

  // A process that ended, for whatever reason, has nothing left to answer.
  static void onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
    async::runAsEvent([&] { static_cast<UnresponsivePage*>(self)->settle(); });
  }

 private:
  bool responsive() const { return webkit_web_view_get_is_web_process_responsive(view_); }

  void responsivenessChanged() {
    if (responsive()) {
      if (question_ != nullptr) log::message(pageAddress(view_) + " answers again");
      settle();
    } else if (question_ == nullptr && !asking_.isActive()) {
      askLater();
    }
  }

  void askLater() {
    asking_ = async::Timer::start(kUnresponsiveDelay, [this] {
      if (!responsive()) ask();
    });
  }

  void ask() {
    log::message(pageAddress(view_) + " is not responding: asking whether to reload it");
    question_ = gtk_message_dialog_new(parent_, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                       GTK_BUTTONS_NONE, "The page is not responding");
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(question_),
        "Reload it to get it back, or wait for it to answer. What it has not saved is lost when "
        "it is reloaded.");
    gtk_dialog_add_buttons(GTK_DIALOG(question_), "_Wait", GTK_RESPONSE_CANCEL, "_Reload", kReload,
                           nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(question_), kReload);
    g_signal_connect(question_, "response", G_CALLBACK(onAnswer), this);
    g_signal_connect(question_, "destroy", G_CALLBACK(onQuestionDestroyed), this);
    gtk_window_present(GTK_WINDOW(question_));
  }

  static void onAnswer(GtkDialog*, int response, gpointer self) {
    async::runAsEvent([&] { static_cast<UnresponsivePage*>(self)->answered(response); });
  }

  static void onQuestionDestroyed(GtkWidget*, gpointer self) {
    static_cast<UnresponsivePage*>(self)->question_ = nullptr;
  }

  void answered(int response) {
    settle();
    if (response != kReload) {  // "Wait", or the question closed
      askLater();
      return;
    }
    log::message("Ending the web process of " + pageAddress(view_) + " and reloading the page");
    webkit_web_view_terminate_web_process(view_);
    webkit_web_view_reload(view_);
  }

  void settle() {
    asking_.cancel();
    if (question_ != nullptr) gtk_widget_destroy(question_);
  }

  WebKitWebView* view_;
  GtkWindow* parent_;
  async::Timer asking_;
  GtkWidget* question_ = nullptr;  // while the user is asked
};

}  // namespace

void installUnresponsivePage(WebKitWebView* view, GtkWindow* parent) {
  auto* page =
      glib::keepWith(view, std::make_unique<UnresponsivePage>(view, parent), kUnresponsivePageKey);
  g_signal_connect(view, "notify::is-web-process-responsive",
                   G_CALLBACK(UnresponsivePage::onResponsiveness), page);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(UnresponsivePage::onTerminated),
                   page);
}

}  // namespace quill::plugin::webkit::browser_ui
