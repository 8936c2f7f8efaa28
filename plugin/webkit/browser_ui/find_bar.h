// Find in page: a small bar over the bottom of the view on the program's window, with the text to
// find, where the current match is among them ("2 of 5"), the previous and next match and a close
// button. The engine's find controller finds the text, ignoring case, wrapping around the page,
// every match highlighted.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <string>

#include "platform/glib/handles.h"
#include "plugin/webkit/browser_ui/view_watch.h"

namespace quill::plugin::webkit::browser_ui {

class FindBar {
 public:
  // `takeKeys` is called with the bar's window as it opens, and with nullptr as it closes: while
  // it is open the program window's keys are the bar's, afterwards the page's again.
  FindBar(WebKitWebView* view, GtkWindow* parent, std::function<void(GtkWindow*)> takeKeys);
  FindBar(const FindBar&) = delete;  // its handlers hold its address
  FindBar& operator=(const FindBar&) = delete;
  ~FindBar();

  // Shows the bar with its text selected, so that what is typed replaces it.
  void open();
  // Takes the bar away, with the matches' highlight, and gives the keys back.
  void close();
  // The next or previous match, around the page; the bar opens first if it is closed.
  void next();
  void previous();

  bool isOpen() const { return open_; }
  GtkWidget* window() const { return window_; }

 private:
  enum class Step { First, Next, Previous };

  void search();
  void step(Step step);
  void found(guint count);
  void showCount(const std::string& text, bool failed);
  void place();

  static void onChanged(GtkEditable*, gpointer self);
  static gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer self);
  static void onPreedit(GtkEntry*, char* preedit, gpointer self);
  static void onFoundText(WebKitFindController*, guint count, gpointer self);
  static void onFailed(WebKitFindController*, gpointer self);

  WebKitWebView* view_;
  WebKitFindController* finder_;  // the view's
  std::function<void(GtkWindow*)> takeKeys_;
  GtkWidget* window_;
  GtkWidget* entry_;
  GtkWidget* count_;
  bool open_ = false;
  bool searched_ = false;   // the entry's text was looked for since the bar opened
  bool composing_ = false;  // the input method has text of the entry's in the making
  // The searches asked of the engine and not answered yet, oldest first: each answer moves the
  // current match by the step of its search.
  std::deque<Step> asked_;
  guint current_ = 0;  // 1 for the first match found, 0 while there is none
  guint total_ = 0;    // as the engine counted them for the entry's text
  glib::SignalConnection found_, failed_;
  ViewWatch watch_;
};

}  // namespace quill::plugin::webkit::browser_ui
