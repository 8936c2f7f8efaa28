#include "plugin/webkit/browser_ui/spelling.h"

#include <algorithm>

#include "platform/log/log.h"

namespace quill::plugin::webkit::browser_ui {

std::vector<std::string> spellingLanguages(const char* const* languageNames) {
  std::vector<std::string> languages;
  for (const char* const* name = languageNames; name != nullptr && *name != nullptr; ++name) {
    const std::string language = *name;
    if (language.empty() || language == "C" || language == "POSIX" ||
        language.find_first_of(".@") != std::string::npos)
      continue;
    if (std::find(languages.begin(), languages.end(), language) == languages.end())
      languages.push_back(language);
  }
  if (languages.empty()) languages = {"fr_FR", "en_US"};
  return languages;
}

void enableSpellChecking(WebKitWebContext* context) {
  const auto languages = spellingLanguages(g_get_language_names());
  std::vector<const char*> names;
  for (const auto& language : languages) names.push_back(language.c_str());
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, names.data());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

namespace {

// How long the view's input must have been still before the load (a pause of the user's, long
// past the page's answers to the last events), and how often a load put off looks again.
constexpr gint64 kQuietUs = G_TIME_SPAN_SECOND;
constexpr guint kRetryMs = 250;

}  // namespace

SpellingOnDemand::SpellingOnDemand(WebKitWebView* view)
    : context_(webkit_web_view_get_context(view)) {
  if (enabled()) return;
  mouseTarget_ = {view, "mouse-target-changed", G_CALLBACK(onMouseTarget), this};
  input_ = {view, "event", G_CALLBACK(onInput), this};
  editorChanged_ = {webkit_web_view_get_editor_state(view), "changed", G_CALLBACK(onEditorChanged),
                    this};
}

SpellingOnDemand::~SpellingOnDemand() {
  if (waiting_) g_source_remove(waiting_);
}

bool SpellingOnDemand::enabled() const {
  return webkit_web_context_get_spell_checking_enabled(context_);
}

void SpellingOnDemand::onMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint,
                                     gpointer self) {
  if (webkit_hit_test_result_context_is_editable(hit)) static_cast<SpellingOnDemand*>(self)->want();
}

// The engine allows a paste where the selection is editable: the caret is in a field.
void SpellingOnDemand::onEditorChanged(WebKitEditorState* editor, gpointer self) {
  if (webkit_editor_state_is_paste_available(editor)) static_cast<SpellingOnDemand*>(self)->want();
}

gboolean SpellingOnDemand::onInput(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<SpellingOnDemand*>(self)->lastInput_ = g_get_monotonic_time();
  return GDK_EVENT_PROPAGATE;
}

void SpellingOnDemand::want() {
  if (waiting_ || enabled()) return;
  waiting_ = g_timeout_add_full(G_PRIORITY_LOW, 0, onQuietMoment, this, nullptr);
}

gboolean SpellingOnDemand::onQuietMoment(gpointer data) {
  auto* self = static_cast<SpellingOnDemand*>(data);
  // Another view of the context may have loaded them meanwhile.
  if (!self->enabled()) {
    if (gdk_events_pending() || g_get_monotonic_time() - self->lastInput_ < kQuietUs) {
      self->waiting_ = g_timeout_add_full(G_PRIORITY_LOW, kRetryMs, onQuietMoment, self, nullptr);
      return G_SOURCE_REMOVE;
    }
    log::debug("Loading the spelling dictionaries: a field is about to be typed into");
    enableSpellChecking(self->context_);
  }
  self->waiting_ = 0;
  self->mouseTarget_ = {};
  self->input_ = {};
  self->editorChanged_ = {};
  return G_SOURCE_REMOVE;
}

}  // namespace quill::plugin::webkit::browser_ui
