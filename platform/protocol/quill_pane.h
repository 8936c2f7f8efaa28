#pragma once

#include <cstdint>

// The "quill_pane" protocol between the web-view controller and the native web-view plug-in: every
// method and event name, in one place; each one's argument and reply is a struct in messages.h, and
// message_table.h binds each name to its two.
// Integers are 64-bit, positions logical pixels from the view's top-left corner.
namespace quill::protocol {

inline constexpr const char* kChannel = "quill_pane";

// Controller to plug-in.
namespace method {
inline constexpr const char* kInit = "init";
inline constexpr const char* kSetSize = "setSize";
inline constexpr const char* kSetScrollDelta = "setScrollDelta";
inline constexpr const char* kCursorMove = "cursorMove";
inline constexpr const char* kCursorDragging = "cursorDragging";
inline constexpr const char* kCursorClickDown = "cursorClickDown";
inline constexpr const char* kCursorClickUp = "cursorClickUp";
inline constexpr const char* kSetClientFocus = "setClientFocus";
inline constexpr const char* kLoadUrl = "loadUrl";
// Looks up the address's host and opens a connection to it ahead of a load, loading nothing.
inline constexpr const char* kPreconnect = "preconnect";
inline constexpr const char* kReload = "reload";
inline constexpr const char* kGoBack = "goBack";
inline constexpr const char* kGoForward = "goForward";
inline constexpr const char* kOpenDevTools = "openDevTools";
inline constexpr const char* kExecuteJavaScript = "executeJavaScript";
inline constexpr const char* kEvaluateJavascript = "evaluateJavascript";
inline constexpr const char* kSetJavaScriptChannels = "setJavaScriptChannels";
inline constexpr const char* kSendJavaScriptChannelCallBack = "sendJavaScriptChannelCallBack";
inline constexpr const char* kSetCookie = "setCookie";
inline constexpr const char* kDeleteCookie = "deleteCookie";
inline constexpr const char* kVisitAllCookies = "visitAllCookies";  // -> {domain: {name: {...}}}
}  // namespace method

// Plug-in to controller; each is answered with null, or a "bad-arguments" error for an argument of
// the wrong shape.
namespace event {
inline constexpr const char* kUrlChanged = "onUrlChangedEvent";
inline constexpr const char* kTitleChanged = "onTitleChangedEvent";
inline constexpr const char* kJavascriptChannelMessage = "javascriptChannelMessage";
inline constexpr const char* kTooltip = "onTooltipEvent";
inline constexpr const char* kCursorChanged = "onCursorChangedEvent";
inline constexpr const char* kConsoleMessage = "onConsoleMessageEvent";
}  // namespace event

// "setScrollDelta" carries logical pixels: one wheel notch (a GDK scroll delta of 1) is this far,
// as far as an on-screen WebKit view scrolls for it.
inline constexpr double kScrollPixelsPerNotch = 40.0;

// Button numbers of "cursorClickDown" and "cursorClickUp", as X and GDK count them: 2 is the middle
// button, 3 the secondary one. The primary button is never sent: it is the message without one.
inline constexpr int kPrimaryButton = 1;
inline constexpr int kMaxButton = 32;

// The keyboard modifiers held at a pointer event ("cursorMove", "cursorDragging",
// "cursorClickDown", "cursorClickUp", "setScrollDelta"), the last item of the message, as X and GDK
// number them: Shift, Lock, Control, Mod1 (Alt) to Mod5, and GDK's Super, Hyper and Meta. No button
// is one of them (the plug-in knows the buttons held from the presses). With none held the item is
// left out.
using Modifiers = std::uint32_t;
namespace modifier {
inline constexpr Modifiers kShift = 1u << 0;
inline constexpr Modifiers kLock = 1u << 1;
inline constexpr Modifiers kControl = 1u << 2;
inline constexpr Modifiers kMod1 = 1u << 3;
inline constexpr Modifiers kMod2 = 1u << 4;
inline constexpr Modifiers kMod3 = 1u << 5;
inline constexpr Modifiers kMod4 = 1u << 6;
inline constexpr Modifiers kMod5 = 1u << 7;
inline constexpr Modifiers kSuper = 1u << 26;
inline constexpr Modifiers kHyper = 1u << 27;
inline constexpr Modifiers kMeta = 1u << 28;
inline constexpr Modifiers kAll =
    kShift | kLock | kControl | kMod1 | kMod2 | kMod3 | kMod4 | kMod5 | kSuper | kHyper | kMeta;
}  // namespace modifier

// Codes of "onCursorChangedEvent".
enum class CursorType : int { Basic = 0, Precise = 1, Click = 2, Text = 3, Wait = 4 };

// The cursor a code stands for; any code that is not one of CursorType's means the arrow.
inline CursorType cursorTypeOf(std::int64_t code) {
  if (code < static_cast<int>(CursorType::Basic) || code > static_cast<int>(CursorType::Wait))
    return CursorType::Basic;
  return static_cast<CursorType>(code);
}

}  // namespace quill::protocol
