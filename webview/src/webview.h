#pragma once

#include <gtkmm/drawingarea.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/async/future.h"
#include "platform/protocol/quill_pane.h"
#include "platform/texture/texture_registry.h"
#include "webview/src/webview_controller.h"
#include "webview/src/webview_tooltip.h"

namespace quill::webview {

class WebViewState;
class AfterPaintOnce;

// The on-screen surface of one native browser view: it paints the view's texture, sends pointer,
// scroll, focus and size to the controller, and shows the page's cursor and tooltips.
//
// Usage: auto* view = Gtk::make_managed<WebView>(controller); contentArea.add(*view);
// it fills what its parent gives it and must lie inside a Gtk::Overlay for the page's tooltips.
class WebView : public Gtk::DrawingArea {
 public:
  // The texture comes from `textures`, as "init" named it.
  explicit WebView(std::shared_ptr<WebViewController> controller,
                   texture::TextureRegistry& textures = texture::TextureRegistry::instance());
  ~WebView() override;

  const std::shared_ptr<WebViewController> controller;
  texture::TextureRegistry& textures;

  WebViewState& state() { return *state_; }

 protected:
  void on_realize() override;
  void on_map() override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_scroll_event(GdkEventScroll* event) override;
  bool on_focus_in_event(GdkEventFocus* event) override;
  bool on_focus_out_event(GdkEventFocus* event) override;

 private:
  std::shared_ptr<WebViewState> state_;
};

// What the surface keeps between builds, and its handlers. It outlives a build: the controller's
// tooltip and cursor callbacks reach it, weakly, for as long as its widget exists.
class WebViewState : public std::enable_shared_from_this<WebViewState> {
 public:
  explicit WebViewState(WebView& widget);
  ~WebViewState();
  WebViewState(const WebViewState&) = delete;
  WebViewState& operator=(const WebViewState&) = delete;

  // Installs the controller's tooltip and cursor callbacks; once, before the first build.
  void initState();
  // Describes the surface again from the current state: texture, cursor, paint.
  void build();
  // Sends "setSize" with the display's ratio and the size current once the controller is ready.
  async::Future<void> _reportSurfaceSize();
  WebViewController& _controller() const;

  int rebuilds() const { return rebuilds_; }
  protocol::CursorType mouseCursor() const { return _mouseCursor; }
  WebviewTooltip* tooltip() const { return _tooltip.get(); }

 private:
  friend class WebView;

  void onRealize();
  void onFirstMap();
  void onAllocate(int width, int height);
  void draw(const Cairo::RefPtr<Cairo::Context>& cr);
  void onPress(const GdkEventButton& event);
  void onRelease(const GdkEventButton& event);
  void onMotion(const GdkEventMotion& event);
  void onScroll(const GdkEventScroll& event);
  void onFocusChange(bool focused);
  void onCursorChanged(std::int64_t type);
  void onToolTip(const std::string& text);
  void requestFocus();
  void applyCursor();
  void watchTexture(std::int64_t id);
  // Stops everything that reaches the widget, which is going.
  void detach();

  WebView* widget_;
  std::unique_ptr<WebviewTooltip> _tooltip;
  protocol::CursorType _mouseCursor = protocol::CursorType::Basic;

  bool allocated_ = false;
  int width_ = 0;
  int height_ = 0;
  bool mapped_ = false;
  int rebuilds_ = 0;
  std::int64_t textureId_ = 0;
  std::shared_ptr<texture::TextureSource> texture_;
  std::uint64_t textureListener_ = 0;
  std::unique_ptr<AfterPaintOnce> firstFrame_;
};

}  // namespace quill::webview
