#include "platform/text/translation.h"

#include <clocale>

#include "platform/glib/program_folder.h"
#include "platform/log/log.h"

namespace quill::text {

void setUpTranslations(const std::string& localeFolder) {
  // An unknown locale (one the system has not generated) leaves the C locale, in which gettext
  // ignores LANGUAGE too: say so, since the program then shows every text in English.
  if (!std::setlocale(LC_ALL, "")) {
    log::message(
        "The locale the environment asks for is not installed; texts are shown in English");
  }
  bindtextdomain(GETTEXT_PACKAGE, localeFolder.c_str());
  bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
  textdomain(GETTEXT_PACKAGE);
}

std::string localeFolderBesideProgram() { return glib::besideProgram("share/locale"); }

}  // namespace quill::text
