/*
 * Files each camera or microphone answer under a group of its own in one SiteAnswers store, and
 * ties that store to a web context. rememberMediaPermissions has to run for a context before
 * mediaPermissionsOf finds anything there, since both use the same key.
 */
#include "plugin/webkit/browser_ui/media_permissions.h"

#include <memory>
#include <utility>

#include "platform/glib/handles.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

constexpr const char* kKey = "quill-media-permissions";

// These names are the groups in the key file: after a change, answers saved under the old name
// would no longer be found.
const char* groupOf(MediaDevice device) {
  return device == MediaDevice::Camera ? "Camera" : "Microphone";
}

}  // namespace

MediaPermissions::MediaPermissions(std::string file)
    : answers_(std::move(file), "camera and microphone permissions",
               {groupOf(MediaDevice::Camera), groupOf(MediaDevice::Microphone)}) {}

SiteAnswer MediaPermissions::of(MediaDevice device, const std::string& origin) const {
  return answers_.of(groupOf(device), origin);
}

void MediaPermissions::remember(MediaDevice device, const std::string& origin, SiteAnswer answer) {
  answers_.remember(groupOf(device), origin, answer);
}

void rememberMediaPermissions(WebKitWebContext* context, const std::string& file) {
  glib::keepWith(context, std::make_unique<MediaPermissions>(file), kKey);
}

MediaPermissions* mediaPermissionsOf(WebKitWebContext* context) {
  return glib::keptWith<MediaPermissions>(context, kKey);
}

}  // namespace quill::plugin::webkit::browser_ui
