#include "platform/text/translation.h"

#include <clocale>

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

std::string localeFolderBesideProgram() {
  char* program = g_file_read_link("/proc/self/exe", nullptr);
  char* folder = g_path_get_dirname(program ? program : ".");
  char* path = g_build_filename(folder, "..", "share", "locale", nullptr);
  std::string result = path;
  g_free(path);
  g_free(folder);
  g_free(program);
  return result;
}

}  // namespace quill::text
