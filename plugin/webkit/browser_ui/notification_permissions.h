// The answers the user gave to pages that asked to show notifications, one per origin, kept in a
// small file of the profile so that each origin is asked once.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "plugin/webkit/browser_ui/site_answers.h"

namespace quill::plugin::webkit::browser_ui {

using NotificationPermission = SiteAnswer;

class NotificationPermissions {
 public:
  // Reads `file` (a key file: the allowed and the blocked origins); a file that is not there yet
  // holds no answers, and one that cannot be read is reported and holds none either. Every new
  // web process of `context` starts with these answers.
  NotificationPermissions(WebKitWebContext* context, std::string file);

  NotificationPermission of(const std::string& origin) const;
  // Keeps the answer for `origin` and writes the file again, atomically; a file that cannot be
  // written is reported, and the answer still holds until the program ends.
  void remember(const std::string& origin, NotificationPermission permission);

 private:
  // Hands the answers to the web processes started from now on.
  void pass() const;
  static void onInitialize(WebKitWebContext*, gpointer self);

  WebKitWebContext* context_;  // owns this
  SiteAnswers answers_;
};

// Gives `context` the answers kept in `file`, for as long as it lives.
void rememberNotificationPermissions(WebKitWebContext* context, const std::string& file);
// The answers of `context`, or nullptr if it keeps none.
NotificationPermissions* notificationPermissionsOf(WebKitWebContext* context);

}  // namespace quill::plugin::webkit::browser_ui
