#include "plugin/webkit/browser_ui/spelling.h"

#include <algorithm>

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

}  // namespace quill::plugin::webkit::browser_ui
