#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/glib/handles.h"
#include "platform/protocol/page_messages.h"
#include "plugin/browser.h"
#include "plugin/webkit/engine_handles.h"
#include "plugin/webkit/page_script.h"
#include "plugin/webkit/user_script.h"

namespace quill::plugin::webkit {

// The page side of the script channels: every document, in every frame, gets
// `window.NAME.postMessage(text)` for each channel name, returning a promise. A post from a
// document of the service's site becomes a ChannelPost with a fresh callback id and its document's
// frame id, and answer() settles the promise; one from any other site is refused, with a line in
// the log.
class ScriptChannels {
 public:
  using Posted = std::function<void(const ChannelPost& post)>;
  ScriptChannels(WebKitWebView* view, WebKitUserContentManager* content, Posted posted);
  ScriptChannels(const ScriptChannels&) = delete;
  ScriptChannels& operator=(const ScriptChannels&) = delete;
  ~ScriptChannels();

  void add(const std::vector<std::string>& names);
  // The service's address: posts are taken from documents of its site alone.
  void setService(const std::string& uri);
  // Resolves (error false) or rejects (error true) the promise with `result`. A pair that is not
  // pending (unknown, answered already, or from a document that is gone) is ignored.
  void answer(bool error, const std::string& result, const std::string& callbackId,
              const std::string& frameId);
  // The page has gone (a new document, or its web process ended): its pending posts can no longer
  // be answered.
  void forgetPending();

  std::size_t pendingCount() const { return pending_.size(); }

 private:
  struct Pending {
    std::string frameId;
    ScriptMessageReplyPtr reply;
  };

  static void onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  void received(const protocol::page::ChannelPost& post, WebKitScriptMessageReply* reply);
  std::string channelsScript() const;

  WebKitWebView* view_;
  WebKitUserContentManager* content_;
  Posted posted_;
  glib::GObjectPtr<JSCContext> replies_;
  glib::SignalConnection terminated_;
  std::vector<std::string> names_;  // in the order they came
  std::string serviceSite_;         // "" until the first load
  PageScript relay_;
  UserScript channels_;  // once there is a channel
  std::uint64_t nextCallbackId_ = 1;
  std::map<std::string, Pending> pending_;
};

}  // namespace quill::plugin::webkit
