#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "platform/glib/handles.h"

namespace quill::plugin::webkit::browser_ui {

// The languages text fields are checked in: the user's, from the environment's language names
// (as g_get_language_names() gives them: "fr_FR.UTF-8", "fr_FR", "fr", "C"), without encodings,
// variants and the C locale; French and English where the environment names none.
std::vector<std::string> spellingLanguages(const char* const* languageNames);

// Turns the engine's spell checker on for every view of `context`, in spellingLanguages().
void enableSpellChecking(WebKitWebContext* context);

// Turns the spell checker of `view`'s context on once the page is about to be typed into: the
// pointer over an editable field, or the caret in one (a Tab, a page that focuses its field
// itself). Not before: the dictionaries take some 10 MB, for a page that may never be typed into.
// Loading them holds the loop for a tenth of a second, so it waits for a pause in the view's input
// (a second with none, none waiting): the engine sends keys and pointer events on in two queues,
// each waiting for the page's answer to its last event, so input held up behind the load would
// reach the page out of order (a key before the click that focuses its field, a key after a later
// click). Words typed before the load are checked once they are edited again.
class SpellingOnDemand {
 public:
  explicit SpellingOnDemand(WebKitWebView* view);
  SpellingOnDemand(const SpellingOnDemand&) = delete;  // its handlers hold its address
  SpellingOnDemand& operator=(const SpellingOnDemand&) = delete;
  ~SpellingOnDemand();

 private:
  static void onMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer self);
  static void onEditorChanged(WebKitEditorState* editor, gpointer self);
  static gboolean onInput(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean onQuietMoment(gpointer self);
  void want();
  bool enabled() const;

  WebKitWebContext* context_;
  glib::SignalConnection mouseTarget_, editorChanged_, input_;
  gint64 lastInput_ = 0;  // on the monotonic clock
  guint waiting_ = 0;     // the source that waits for a quiet moment
};

}  // namespace quill::plugin::webkit::browser_ui
