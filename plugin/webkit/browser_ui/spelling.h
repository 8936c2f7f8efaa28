#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace quill::plugin::webkit::browser_ui {

// The languages text fields are checked in: the user's, from the environment's language names
// (as g_get_language_names() gives them: "fr_FR.UTF-8", "fr_FR", "fr", "C"), without encodings,
// variants and the C locale; French and English where the environment names none.
std::vector<std::string> spellingLanguages(const char* const* languageNames);

// Turns the engine's spell checker on for every view of `context`, in spellingLanguages().
void enableSpellChecking(WebKitWebContext* context);

}  // namespace quill::plugin::webkit::browser_ui
