#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/async/future.h"
#include "platform/channel/value.h"
#include "platform/protocol/messages.h"
#include "platform/protocol/quill_pane.h"

namespace quill::plugin {

// One line of the page's console.
using ConsoleMessage = protocol::ConsoleMessage;
// A message a page script posted on one of the script channels.
using ChannelPost = protocol::ChannelMessage;

// What the page reports, as it happens.
struct PageEvents {
  std::function<void(const std::string& url)> urlChanged;
  std::function<void(const std::string& title)> titleChanged;
  std::function<void(const std::string& text)> tooltipChanged;  // "" when the tooltip goes
  std::function<void(protocol::CursorType type)> cursorChanged;
  std::function<void(const ConsoleMessage& message)> consoleMessage;
  std::function<void(const ChannelPost& post)> channelMessage;
};

enum class PointerAction { Move, Drag, Press, Release };

// One browser page rendered off-screen, behind an interface of our own so that the engine can be
// swapped without touching the channel side. Positions and sizes are logical pixels from the view's
// top-left corner.
class Browser {
 public:
  virtual ~Browser() = default;

  // The texture the page is rendered into.
  virtual std::int64_t textureId() const = 0;
  virtual void setSize(double devicePixelRatio, double width, double height) = 0;

  // Completes once the load has started; fails if it fails first.
  virtual async::Future<void> loadUrl(const std::string& url) = 0;
  // Looks up the address's host and connects to its server, for a load to come; loads nothing.
  // Fails at once on a malformed or non-HTTP(S) address.
  virtual void preconnect(const std::string& url) = 0;
  virtual void reload() = 0;
  virtual void goBack() = 0;
  virtual void goForward() = 0;
  virtual void openDevTools() = 0;
  // The script's result as a channel value; fails with the script's error.
  virtual async::Future<channel::Value> evaluate(const std::string& script) = 0;
  // Runs a script for its effects; fails with its error.
  virtual async::Future<void> run(const std::string& script) = 0;

  // The button matters for presses and releases only (protocol::kPrimaryButton for moves);
  // `modifiers` are the keyboard modifiers held at the event (protocol::modifier).
  virtual void pointer(PointerAction action, int x, int y, int button,
                       protocol::Modifiers modifiers) = 0;
  // Positive deltas scroll the page down and right.
  virtual void scroll(int x, int y, int dx, int dy, protocol::Modifiers modifiers) = 0;
  virtual void setFocused(bool focused) = 0;

  // Adds `names` to the script channels every document gets.
  virtual void addScriptChannels(const std::vector<std::string>& names) = 0;
  // Settles the promise of a pending post; an unknown or answered pair does nothing.
  virtual void answerChannelPost(bool error, const std::string& result,
                                 const std::string& callbackId, const std::string& frameId) = 0;

  virtual async::Future<void> setCookie(const std::string& domain, const std::string& name,
                                        const std::string& value) = 0;
  virtual async::Future<void> deleteCookie(const std::string& domain, const std::string& name) = 0;
  virtual async::Future<protocol::CookieJar> allCookies() = 0;
};

}  // namespace quill::plugin
