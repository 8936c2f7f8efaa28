/*
 * Gives tests a way to the controller's private state and methods through static functions that
 * pass their arguments straight on. It holds nothing itself, so a result or an error is the
 * controller's own. The defaults match an ordinary event: no modifier held and, for clicks, the
 * primary button.
 */
#pragma once

#include "webview/src/webview_controller.h"

namespace quill::webview {

// The controller's private parts, for its tests, benchmarks and fuzzer.
struct WebViewControllerPeer {
  using Controller = WebViewController;

  static std::int64_t textureId(const Controller& c) { return c._textureId; }
  static std::vector<std::string> extractNames(const JavascriptChannels& channels) {
    return Controller::_extractJavascriptChannelNames(channels);
  }
  // Calls the handler directly, without a message crossing the channel, so it does not depend on
  // initialize() having registered it.
  static async::Future<channel::Value> handle(Controller& c, const channel::MethodCall& call) {
    return c._methodCallhandler(call);
  }

  static async::Future<void> setSize(Controller& c, double ratio, geometry::Size size) {
    return c._setSize(ratio, size);
  }
  // `at` is rounded to integers by the controller, while `dx` and `dy` are integers already.
  static async::Future<void> setScrollDelta(Controller& c, geometry::Point at, std::int64_t dx,
                                            std::int64_t dy, protocol::Modifiers modifiers = 0) {
    return c._setScrollDelta(at, dx, dy, modifiers);
  }
  static async::Future<void> cursorMove(Controller& c, geometry::Point at,
                                        protocol::Modifiers modifiers = 0) {
    return c._cursorMove(at, modifiers);
  }
  static async::Future<void> cursorDragging(Controller& c, geometry::Point at,
                                            protocol::Modifiers modifiers = 0) {
    return c._cursorDragging(at, modifiers);
  }
  // `button` comes before `modifiers`, so a test that wants a modifier must name the button as
  // well.
  static async::Future<void> cursorClickDown(Controller& c, geometry::Point at,
                                             int button = protocol::kPrimaryButton,
                                             protocol::Modifiers modifiers = 0) {
    return c._cursorClickDown(at, button, modifiers);
  }
  static async::Future<void> cursorClickUp(Controller& c, geometry::Point at,
                                           int button = protocol::kPrimaryButton,
                                           protocol::Modifiers modifiers = 0) {
    return c._cursorClickUp(at, button, modifiers);
  }
};

}  // namespace quill::webview
