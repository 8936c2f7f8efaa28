#include "webview/src/webview.h"

#include <gdkmm/frameclock.h>
#include <gtkmm/window.h>

#include <chrono>
#include <functional>
#include <stdexcept>

#include "platform/protocol/gdk_modifiers.h"
#include "webview/src/rounding.h"
#include "webview/src/surface_accessible.h"

namespace quill::webview {
namespace {

using protocol::CursorType;

constexpr std::chrono::milliseconds kFocusRetry{50};
constexpr auto kButtons =
    GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK | GDK_BUTTON4_MASK | GDK_BUTTON5_MASK;

using protocol::modifiersOf;

const char* cursorName(CursorType kind) {
  switch (kind) {
    case CursorType::Precise:
      return "crosshair";
    case CursorType::Click:
      return "pointer";
    case CursorType::Text:
      return "text";
    case CursorType::Wait:
      return "wait";
    case CursorType::Basic:
      break;
  }
  return "default";
}

}  // namespace

// Runs a task once, at the end of the next frame the clock paints; gdkmm has no "after-paint".
class AfterPaintOnce {
 public:
  AfterPaintOnce(Glib::RefPtr<Gdk::FrameClock> clock, std::function<void()> task)
      : clock_(std::move(clock)), task_(std::move(task)) {
    handler_ =
        g_signal_connect_swapped(clock_->gobj(), "after-paint",
                                 G_CALLBACK(+[](AfterPaintOnce* self) { self->fire(); }), this);
  }
  ~AfterPaintOnce() { disconnect(); }
  AfterPaintOnce(const AfterPaintOnce&) = delete;
  AfterPaintOnce& operator=(const AfterPaintOnce&) = delete;

 private:
  void disconnect() {
    if (handler_) g_signal_handler_disconnect(clock_->gobj(), handler_);
    handler_ = 0;
  }
  void fire() {
    disconnect();
    task_();
  }

  Glib::RefPtr<Gdk::FrameClock> clock_;
  std::function<void()> task_;
  gulong handler_ = 0;
};

WebView::WebView(std::shared_ptr<WebViewController> controller, texture::TextureRegistry& textures)
    // A type of its own, whose accessible holds the page's.
    : Glib::ObjectBase("QuillWebView"),
      controller(std::move(controller)),
      textures(textures),
      state_(std::make_shared<WebViewState>(*this)) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_GET_CLASS(Gtk::Widget::gobj()),
                                       surfaceAccessibleType());
  set_name(protocol::kChannel);
  set_can_focus(true);
  set_hexpand(true);
  set_vexpand(true);
  // No motion hints: every move is its own event and its own message.
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK |
             Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK | Gdk::FOCUS_CHANGE_MASK);
  state_->initState();
  state_->build();
}

WebView::~WebView() { state_->detach(); }

void WebView::on_realize() {
  Gtk::DrawingArea::on_realize();
  // GDK would merge queued moves into the last one: hover and drag streams stay whole.
  gdk_window_set_event_compression(get_window()->gobj(), FALSE);
  state_->onRealize();
}

void WebView::on_map() {
  Gtk::DrawingArea::on_map();
  state_->onFirstMap();
}

void WebView::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::DrawingArea::on_size_allocate(allocation);
  state_->onAllocate(allocation.get_width(), allocation.get_height());
}

bool WebView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  state_->draw(cr);
  return true;
}

bool WebView::on_button_press_event(GdkEventButton* event) {
  state_->onPress(*event);
  return true;
}

bool WebView::on_button_release_event(GdkEventButton* event) {
  state_->onRelease(*event);
  return true;
}

bool WebView::on_motion_notify_event(GdkEventMotion* event) {
  state_->onMotion(*event);
  return true;
}

bool WebView::on_scroll_event(GdkEventScroll* event) {
  state_->onScroll(*event);
  return true;
}

bool WebView::on_focus_in_event(GdkEventFocus*) {
  state_->onFocusChange(true);
  return false;
}

bool WebView::on_focus_out_event(GdkEventFocus*) {
  state_->onFocusChange(false);
  return false;
}

WebViewState::WebViewState(WebView& widget) : widget_(&widget) {}

WebViewState::~WebViewState() { detach(); }

WebViewController& WebViewState::_controller() const { return *widget_->controller; }

void WebViewState::initState() {
  std::weak_ptr<WebViewState> weak = weak_from_this();
  auto& controller = _controller();
  controller.onToolTip = [weak](const std::string& text) {
    if (auto self = weak.lock()) self->onToolTip(text);
  };
  controller.onCursorChanged = [weak](std::int64_t type) {
    if (auto self = weak.lock()) self->onCursorChanged(type);
  };
}

void WebViewState::build() {
  ++rebuilds_;
  watchTexture(_controller()._textureId);
  applyCursor();
  widget_->queue_draw();
}

void WebViewState::detach() {
  if (!widget_) return;
  firstFrame_.reset();
  if (texture_) texture_->removeListener(textureListener_);
  texture_.reset();
  // The box the tooltip places itself against is going with the widget.
  _tooltip.reset();
  widget_ = nullptr;
}

void WebViewState::onRealize() {
  applyCursor();
  if (firstFrame_) return;
  // The first layout reports nothing by itself; its size goes out at the end of the first frame.
  firstFrame_ = std::make_unique<AfterPaintOnce>(widget_->get_frame_clock(),
                                                 [this] { _reportSurfaceSize(); });
}

void WebViewState::onFirstMap() {
  if (mapped_) return;
  mapped_ = true;
  // Autofocus, granted only when nothing else in the window has the focus.
  std::weak_ptr<WebViewState> weak = weak_from_this();
  async::Loop::microtask([weak] {
    auto self = weak.lock();
    if (!self || !self->widget_) return;
    auto* window = dynamic_cast<Gtk::Window*>(self->widget_->get_toplevel());
    if (window && !window->get_focus()) self->widget_->grab_focus();
  });
}

void WebViewState::onAllocate(int width, int height) {
  const bool first = !allocated_;
  const bool changed = width != width_ || height != height_;
  allocated_ = true;
  width_ = width;
  height_ = height;
  if (first || !changed) return;
  _reportSurfaceSize();
}

async::Future<void> WebViewState::_reportSurfaceSize() {
  if (!widget_) co_return;
  const double ratio = widget_->get_scale_factor();
  if (!widget_->get_realized() || !allocated_) co_return;
  auto self = shared_from_this();
  auto ready = _controller().ready();
  // Resumes only after the current handling has returned, so the size read below is the one left
  // by the layout that started the report.
  co_await ready;
  if (!widget_) co_return;
  _controller()._setSize(ratio, {static_cast<double>(widget_->get_allocated_width()),
                                 static_cast<double>(widget_->get_allocated_height())});
}

void WebViewState::onPress(const GdkEventButton& event) {
  // GTK adds GDK_2BUTTON_PRESS and GDK_3BUTTON_PRESS after the second and third press; the page
  // counts clicks from the presses themselves.
  if (event.type != GDK_BUTTON_PRESS) return;
  if (!widget_->has_focus()) {
    requestFocus();
    std::weak_ptr<WebViewState> weak = weak_from_this();
    async::Timer::start(kFocusRetry, [weak] {
      auto self = weak.lock();
      if (self && self->widget_ && !self->widget_->has_focus()) self->requestFocus();
    });
  }
  _controller()._cursorClickDown({event.x, event.y}, static_cast<int>(event.button),
                                 modifiersOf(event.state));
}

void WebViewState::onRelease(const GdkEventButton& event) {
  _controller()._cursorClickUp({event.x, event.y}, static_cast<int>(event.button),
                               modifiersOf(event.state));
}

void WebViewState::onMotion(const GdkEventMotion& event) {
  if (event.state & kButtons) {
    _controller()._cursorDragging({event.x, event.y}, modifiersOf(event.state));
    return;
  }
  _controller()._cursorMove({event.x, event.y}, modifiersOf(event.state));
  if (_tooltip) {
    int left = 0, top = 0;
    if (auto* toplevel = widget_->get_toplevel(); toplevel != static_cast<Gtk::Widget*>(widget_))
      widget_->translate_coordinates(*toplevel, 0, 0, left, top);
    _tooltip->_position = {left + event.x, top + event.y};
  }
}

void WebViewState::onScroll(const GdkEventScroll& event) {
  // The end of a touchpad gesture carries no movement.
  if (event.is_stop) return;
  double dx = 0, dy = 0;
  switch (event.direction) {
    case GDK_SCROLL_SMOOTH:
      // Touchpad pans and wheel scrolls alike, in notches: positive scrolls down and right.
      dx = event.delta_x;
      dy = event.delta_y;
      break;
    case GDK_SCROLL_UP:
      dy = -1;
      break;
    case GDK_SCROLL_DOWN:
      dy = 1;
      break;
    case GDK_SCROLL_LEFT:
      dx = -1;
      break;
    case GDK_SCROLL_RIGHT:
      dx = 1;
      break;
  }
  // Halves away from zero, as positions are. A delta no integer holds is an error, as a position
  // would be, reported like any failed message.
  const auto x = roundToInt64(dx * protocol::kScrollPixelsPerNotch);
  const auto y = roundToInt64(dy * protocol::kScrollPixelsPerNotch);
  if (!x || !y) {
    async::Future<void>::error(std::make_exception_ptr(std::invalid_argument(
        "setScrollDelta: the delta (" + std::to_string(dx) + ", " + std::to_string(dy) +
        ") notches cannot be rounded to integer pixels")));
    return;
  }
  _controller()._setScrollDelta({event.x, event.y}, *x, *y, modifiersOf(event.state));
}

void WebViewState::onFocusChange(bool focused) { _controller().setClientFocus(focused); }

void WebViewState::requestFocus() {
  // GTK applies the change at once; the page must see the press before the focus.
  std::weak_ptr<WebViewState> weak = weak_from_this();
  async::Loop::microtask([weak] {
    if (auto self = weak.lock(); self && self->widget_) self->widget_->grab_focus();
  });
}

void WebViewState::onCursorChanged(std::int64_t type) {
  _mouseCursor = protocol::cursorTypeOf(type);
  if (widget_) build();
}

void WebViewState::onToolTip(const std::string& text) {
  if (!widget_) return;
  if (!_tooltip) _tooltip = std::make_unique<WebviewTooltip>(*widget_);
  _tooltip->showToolTip(text);
}

void WebViewState::applyCursor() {
  auto window = widget_->get_window();
  if (!window) return;
  window->set_cursor(Gdk::Cursor::create(window->get_display(), cursorName(_mouseCursor)));
}

void WebViewState::watchTexture(std::int64_t id) {
  if (texture_ && id == textureId_) return;
  if (texture_) texture_->removeListener(textureListener_);
  textureId_ = id;
  texture_ = widget_->textures.find(id);
  if (texture_) textureListener_ = texture_->addListener([this] { widget_->queue_draw(); });
  hostPageAccessible(GTK_WIDGET(widget_->gobj()),
                     texture_ ? texture_->accessible().get() : nullptr);
}

void WebViewState::draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The id is only known once "init" has been answered, which a surface made early may not have
  // seen.
  watchTexture(_controller()._textureId);
  if (!texture_) return;
  const auto& frame = texture_->currentFrame();
  if (!frame.surface || frame.scale <= 0) return;
  // The frame is device pixels at its own scale: at the window's scale it lands 1:1 on the
  // screen's pixels.
  cr->rectangle(0, 0, widget_->get_allocated_width(), widget_->get_allocated_height());
  cr->clip();
  cr->scale(1 / frame.scale, 1 / frame.scale);
  cairo_set_source_surface(cr->cobj(), frame.surface.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr->cobj()), CAIRO_FILTER_NEAREST);
  cr->paint();
}

}  // namespace quill::webview
