// The program's texts in the user's language: `_("text")` gives the translation of a text of
// ours, `N_("text")` marks one that is translated where it is shown. Both the program and the
// plug-in module translate in the one text domain, "quill".
#pragma once

#include <glib/gi18n-lib.h>

#include <string>

namespace quill::text {

// Takes the user's locale from the environment (LANG, LC_ALL, LC_MESSAGES, LANGUAGE) and binds
// the text domain to the catalogues under `localeFolder`
// (<folder>/<language>/LC_MESSAGES/quill.mo), in UTF-8 whatever the locale's own encoding. A
// language without a catalogue shows the texts as they are written, in English.
void setUpTranslations(const std::string& localeFolder);

// Where the catalogues are: share/locale beside the folder of the running program, as installed
// (/usr/bin and /usr/share/locale) and as built (build/app and build/share/locale).
std::string localeFolderBesideProgram();

}  // namespace quill::text
