#pragma once

// Each "quill_pane" message's argument (and reply, where it has one) as a struct: `toValue` is what
// the sender puts on the channel, `fromValue` what the receiver reads back, failing with
// "bad-arguments" at the first value of the wrong shape or out of range. Methods without an
// argument ("reload", "goBack", ...) have no struct, nor do those answered with null.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/channel/value.h"
#include "platform/protocol/argument_reader.h"
#include "platform/protocol/quill_pane.h"

namespace quill::protocol {

// Coordinates and sizes outside this range cannot be a place on any screen.
inline constexpr std::int64_t kMaxCoordinate = 1 << 20;

// Controller to plug-in.

// "init" reply: the texture the page is drawn into, or null.
struct InitReply {
  std::optional<std::int64_t> textureId;
  channel::Value toValue() const;
  static InitReply fromValue(const ArgumentReader& in);
};

// "setSize": [devicePixelRatio, width, height], doubles; the ratio in (0, 16].
struct SetSize {
  double devicePixelRatio = 1;
  double width = 0;
  double height = 0;
  channel::Value toValue() const;
  static SetSize fromValue(const ArgumentReader& in);
};

// "cursorMove", "cursorDragging": [x, y], or [x, y, modifiers] with a modifier held.
struct PointerAt {
  std::int64_t x = 0;
  std::int64_t y = 0;
  Modifiers modifiers = 0;
  channel::Value toValue() const;
  static PointerAt fromValue(const ArgumentReader& in);
};

// "cursorClickDown", "cursorClickUp": [x, y] for the primary button, [x, y, button] for another,
// [x, y, button, modifiers] with a modifier held, whatever the button.
struct Click {
  std::int64_t x = 0;
  std::int64_t y = 0;
  int button = kPrimaryButton;
  Modifiers modifiers = 0;
  channel::Value toValue() const;
  static Click fromValue(const ArgumentReader& in);
};

// "setScrollDelta": [x, y, dx, dy], or [x, y, dx, dy, modifiers] with a modifier held.
struct ScrollDelta {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  Modifiers modifiers = 0;
  channel::Value toValue() const;
  static ScrollDelta fromValue(const ArgumentReader& in);
};

// "setClientFocus": [focused].
struct ClientFocus {
  bool focused = false;
  channel::Value toValue() const;
  static ClientFocus fromValue(const ArgumentReader& in);
};

// "loadUrl", "preconnect" and "onUrlChangedEvent": the address, a bare string.
struct Url {
  std::string url;
  channel::Value toValue() const;
  static Url fromValue(const ArgumentReader& in);
};

// "executeJavaScript", "evaluateJavascript": [code].
struct Script {
  std::string code;
  channel::Value toValue() const;
  static Script fromValue(const ArgumentReader& in);
};

// "evaluateJavascript" reply: the script's result, any value.
struct ScriptResult {
  channel::Value value;
  channel::Value toValue() const { return value; }
  static ScriptResult fromValue(const ArgumentReader& in) { return {in.value()}; }
};

// One cookie of the "visitAllCookies" reply.
struct Cookie {
  std::string name;
  std::string value;
  std::string domain;  // as the engine records it, a leading dot for a domain cookie
  std::string path;
  std::optional<std::int64_t> expires;  // seconds since 1970; none for a session cookie
  bool secure = false;
  bool httpOnly = false;
  std::string sameSite = "None";  // "None", "Lax" or "Strict"
  bool operator==(const Cookie&) const = default;
};

// "visitAllCookies" reply: {domain: {name: {"name", "value", "domain", "path", "expires",
// "secure", "httpOnly", "sameSite"}}}, the domains in the order their first cookie comes; of two
// cookies of one domain and name (two paths), the later is the one kept, at the end of its domain.
struct CookieJar {
  std::vector<Cookie> cookies;
  channel::Value toValue() const;
  static CookieJar fromValue(const ArgumentReader& in);
};

// "setJavaScriptChannels": [names...].
struct ChannelNames {
  std::vector<std::string> names;
  channel::Value toValue() const;
  static ChannelNames fromValue(const ArgumentReader& in);
};

// "sendJavaScriptChannelCallBack": [error, result, callbackId, frameId].
struct ChannelCallBack {
  bool error = false;
  std::string result;
  std::string callbackId;
  std::string frameId;
  channel::Value toValue() const;
  static ChannelCallBack fromValue(const ArgumentReader& in);
};

// "setCookie": [domain, name, value].
struct SetCookie {
  std::string domain;
  std::string name;
  std::string value;
  channel::Value toValue() const;
  static SetCookie fromValue(const ArgumentReader& in);
};

// "deleteCookie": [domain, name].
struct DeleteCookie {
  std::string domain;
  std::string name;
  channel::Value toValue() const;
  static DeleteCookie fromValue(const ArgumentReader& in);
};

// Plug-in to controller.

// "onTitleChangedEvent": the title, a bare string.
struct Title {
  std::string title;
  channel::Value toValue() const;
  static Title fromValue(const ArgumentReader& in);
};

// "javascriptChannelMessage": {"channel", "message", "callbackId", "frameId"}.
struct ChannelMessage {
  std::string channel;  // hides the namespace within the struct
  std::string message;
  std::string callbackId;
  std::string frameId;
  quill::channel::Value toValue() const;
  static ChannelMessage fromValue(const ArgumentReader& in);
};

// "onTooltipEvent": {"text"}; "" when the tooltip goes.
struct Tooltip {
  std::string text;
  channel::Value toValue() const;
  static Tooltip fromValue(const ArgumentReader& in);
};

// "onCursorChangedEvent": {"type"}, a CursorType code; any other integer means the arrow.
struct CursorChanged {
  std::int64_t type = static_cast<std::int64_t>(CursorType::Basic);
  channel::Value toValue() const;
  static CursorChanged fromValue(const ArgumentReader& in);
};

// "onConsoleMessageEvent": {"message", "level", "source", "line"}; the level is "log", "info",
// "warn", "error" or "debug".
struct ConsoleMessage {
  std::string message;
  std::string level;
  std::string source;
  std::int64_t line = 0;
  channel::Value toValue() const;
  static ConsoleMessage fromValue(const ArgumentReader& in);
};

}  // namespace quill::protocol
