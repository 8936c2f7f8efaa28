// A stand-in default application for tests: registered in the test's own XDG folders (a desktop
// entry and mimeapps.list) for some content types, it writes each argument it is given to a file.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>

#include <string>
#include <vector>

#include "tests/support/files.h"

namespace quill::testing {

class RecordingHandler {
 public:
  // `field` is the desktop entry's argument: %u for addresses, %f for files.
  RecordingHandler(const std::string& name, const std::vector<std::string>& types,
                   const std::string& field)
      : opened(std::string(g_get_user_data_dir()) + "/" + name + "-opened") {
    const std::string data = g_get_user_data_dir();
    const std::string script = data + "/" + name + "-record.sh";
    writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
    g_chmod(script.c_str(), 0700);
    std::string mimeTypes, defaults = "[Default Applications]\n";
    for (const auto& type : types) {
      mimeTypes += type + ";";
      defaults += type + "=" + name + ".desktop\n";
    }
    writeFile(data + "/applications/" + name + ".desktop",
              "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + script + " " + field +
                  "\nMimeType=" + mimeTypes + "\n");
    writeFile(std::string(g_get_user_config_dir()) + "/mimeapps.list", defaults);
  }

  // What it was given, one line each.
  std::string got() const { return readFile(opened); }

  const std::string opened;  // the file it writes to
};

}  // namespace quill::testing
