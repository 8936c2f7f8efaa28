// Ownership of the engine's reference-counted types that are not GObjects.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

namespace quill::plugin::webkit {

// Drops one reference, so a pointer put into UserScriptPtr must bring a reference of its own;
// unique_ptr does not call this for null.
struct UserScriptUnref {
  void operator()(WebKitUserScript* script) const { webkit_user_script_unref(script); }
};
using UserScriptPtr = std::unique_ptr<WebKitUserScript, UserScriptUnref>;

struct UserStyleSheetUnref {
  void operator()(WebKitUserStyleSheet* sheet) const { webkit_user_style_sheet_unref(sheet); }
};
using UserStyleSheetPtr = std::unique_ptr<WebKitUserStyleSheet, UserStyleSheetUnref>;

// A reply answered after its message handler has returned needs a reference held until then, which
// this gives back.
struct ScriptMessageReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const {
    webkit_script_message_reply_unref(reply);
  }
};
using ScriptMessageReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ScriptMessageReplyUnref>;

}  // namespace quill::plugin::webkit
