#pragma once

// The "quill_pane" protocol between the web-view controller and the native web-view plug-in: every
// method, its argument and its reply, in one place. Integers are 64-bit, positions logical pixels
// from the view's top-left corner.
namespace quill::protocol {

inline constexpr const char* kChannel = "quill_pane";

// Controller to plug-in.
namespace method {
inline constexpr const char* kInit = "init";        // null -> int texture id (or null)
inline constexpr const char* kSetSize = "setSize";  // [ratio, width, height] doubles
inline constexpr const char* kSetScrollDelta = "setScrollDelta";  // [x, y, dx, dy] ints
inline constexpr const char* kCursorMove = "cursorMove";          // [x, y] ints
inline constexpr const char* kCursorDragging = "cursorDragging";  // [x, y] ints
// [x, y] ints for the primary button (and touch); [x, y, button] for any other
inline constexpr const char* kCursorClickDown = "cursorClickDown";
inline constexpr const char* kCursorClickUp = "cursorClickUp";            // as "cursorClickDown"
inline constexpr const char* kSetClientFocus = "setClientFocus";          // [focused] bool
inline constexpr const char* kLoadUrl = "loadUrl";                        // url, a bare string
inline constexpr const char* kReload = "reload";                          // null
inline constexpr const char* kGoBack = "goBack";                          // null
inline constexpr const char* kGoForward = "goForward";                    // null
inline constexpr const char* kOpenDevTools = "openDevTools";              // null
inline constexpr const char* kExecuteJavaScript = "executeJavaScript";    // [code]
inline constexpr const char* kEvaluateJavascript = "evaluateJavascript";  // [code] -> any value
inline constexpr const char* kSetJavaScriptChannels = "setJavaScriptChannels";  // [names...]
// [error bool, result string, callbackId string, frameId string]
inline constexpr const char* kSendJavaScriptChannelCallBack = "sendJavaScriptChannelCallBack";
inline constexpr const char* kSetCookie = "setCookie";        // [domain, name, value]
inline constexpr const char* kDeleteCookie = "deleteCookie";  // [domain, name]
// null -> {domain: {name: {fields...}}}
inline constexpr const char* kVisitAllCookies = "visitAllCookies";
}  // namespace method

// Plug-in to controller; each is answered with null, or an error for an argument of the wrong
// shape.
namespace event {
inline constexpr const char* kUrlChanged = "onUrlChangedEvent";      // url, a bare string
inline constexpr const char* kTitleChanged = "onTitleChangedEvent";  // title, a bare string
// {"channel", "message", "callbackId", "frameId"} strings
inline constexpr const char* kJavascriptChannelMessage = "javascriptChannelMessage";
inline constexpr const char* kTooltip = "onTooltipEvent";              // {"text": string}
inline constexpr const char* kCursorChanged = "onCursorChangedEvent";  // {"type": int}
// {"message", "level", "source": strings, "line": int}
inline constexpr const char* kConsoleMessage = "onConsoleMessageEvent";
}  // namespace event

// "setScrollDelta" carries logical pixels: one wheel notch (a GDK scroll delta of 1) is this far,
// as far as an on-screen WebKit view scrolls for it.
inline constexpr double kScrollPixelsPerNotch = 40.0;

// Button numbers of "cursorClickDown" and "cursorClickUp", as X and GDK count them: 2 is the middle
// button, 3 the secondary one. The primary button is never sent: it is the message without one.
inline constexpr int kPrimaryButton = 1;
inline constexpr int kMaxButton = 32;

// Codes of "onCursorChangedEvent"; any other value means the arrow.
enum class CursorType : int { Basic = 0, Precise = 1, Click = 2, Text = 3, Wait = 4 };

}  // namespace quill::protocol
