#pragma once

// Every "quill_pane" message bound to its argument and its reply: the controller sends, the
// plug-in answers and each side reads the other's calls through these types only, so a name
// cannot travel with another message's argument. A call whose argument is NoArgument carries
// null; a call whose reply is NoReply is answered with null once it is done, and the caller reads
// nothing of it.

#include <tuple>

#include "platform/channel/value.h"
#include "platform/protocol/messages.h"
#include "platform/protocol/quill_pane.h"

namespace quill::protocol {

struct NoArgument {
  channel::Value toValue() const { return {}; }
};

struct NoReply {};

template <const char* const& Name, class ArgumentType, class ReplyType = NoReply>
struct Message {
  static constexpr const char* kName = Name;
  using Argument = ArgumentType;
  using Reply = ReplyType;
};

namespace method {
using Init = Message<kInit, NoArgument, InitReply>;
using SetSize = Message<kSetSize, protocol::SetSize>;
using CursorMove = Message<kCursorMove, PointerAt>;
using CursorDragging = Message<kCursorDragging, PointerAt>;
using CursorClickDown = Message<kCursorClickDown, Click>;
using CursorClickUp = Message<kCursorClickUp, Click>;
using SetScrollDelta = Message<kSetScrollDelta, ScrollDelta>;
using SetClientFocus = Message<kSetClientFocus, ClientFocus>;
using LoadUrl = Message<kLoadUrl, Url>;
using Preconnect = Message<kPreconnect, Url>;
using Reload = Message<kReload, NoArgument>;
using GoBack = Message<kGoBack, NoArgument>;
using GoForward = Message<kGoForward, NoArgument>;
using OpenDevTools = Message<kOpenDevTools, NoArgument>;
using ExecuteJavaScript = Message<kExecuteJavaScript, Script>;
using EvaluateJavascript = Message<kEvaluateJavascript, Script, ScriptResult>;
using SetJavaScriptChannels = Message<kSetJavaScriptChannels, ChannelNames>;
using SendJavaScriptChannelCallBack = Message<kSendJavaScriptChannelCallBack, ChannelCallBack>;
using SetCookie = Message<kSetCookie, protocol::SetCookie>;
using DeleteCookie = Message<kDeleteCookie, protocol::DeleteCookie>;
using VisitAllCookies = Message<kVisitAllCookies, NoArgument, CookieJar>;
}  // namespace method

namespace event {
using UrlChanged = Message<kUrlChanged, Url>;
using TitleChanged = Message<kTitleChanged, Title>;
using JavascriptChannelMessage = Message<kJavascriptChannelMessage, ChannelMessage>;
using Tooltip = Message<kTooltip, protocol::Tooltip>;
using CursorChanged = Message<kCursorChanged, protocol::CursorChanged>;
using ConsoleMessage = Message<kConsoleMessage, protocol::ConsoleMessage>;
}  // namespace event

// Every message of the table, methods first.
using AllMessages = std::tuple<
    method::Init, method::SetSize, method::CursorMove, method::CursorDragging,
    method::CursorClickDown, method::CursorClickUp, method::SetScrollDelta, method::SetClientFocus,
    method::LoadUrl, method::Preconnect, method::Reload, method::GoBack, method::GoForward,
    method::OpenDevTools, method::ExecuteJavaScript, method::EvaluateJavascript,
    method::SetJavaScriptChannels, method::SendJavaScriptChannelCallBack, method::SetCookie,
    method::DeleteCookie, method::VisitAllCookies, event::UrlChanged, event::TitleChanged,
    event::JavascriptChannelMessage, event::Tooltip, event::CursorChanged, event::ConsoleMessage>;

}  // namespace quill::protocol
