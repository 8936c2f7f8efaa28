// The answers the user gave to pages that asked to use the camera or the microphone, one per
// origin and device, kept in a small file of the profile so that each origin is asked once.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "plugin/webkit/browser_ui/site_answers.h"

namespace quill::plugin::webkit::browser_ui {

enum class MediaDevice { Camera, Microphone };

class MediaPermissions {
 public:
  // Reads `file` (a key file: a group for the camera and one for the microphone, each with the
  // allowed and the blocked origins); a file that is not there yet holds no answers, and one that
  // cannot be read is reported and holds none either.
  explicit MediaPermissions(std::string file);

  SiteAnswer of(MediaDevice device, const std::string& origin) const;
  // Keeps the answer and writes the file again, atomically; a file that cannot be written is
  // reported, and the answer still holds until the program ends.
  void remember(MediaDevice device, const std::string& origin, SiteAnswer answer);

 private:
  SiteAnswers answers_;
};

// Gives `context` the answers kept in `file`, for as long as it lives.
void rememberMediaPermissions(WebKitWebContext* context, const std::string& file);
// The answers of `context`, or nullptr if it keeps none.
MediaPermissions* mediaPermissionsOf(WebKitWebContext* context);

}  // namespace quill::plugin::webkit::browser_ui
