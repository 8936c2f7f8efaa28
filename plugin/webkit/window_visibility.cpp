#include "plugin/webkit/window_visibility.h"

#include <chrono>

#include "plugin/webkit/async_callback.h"

namespace quill::plugin::webkit {
namespace {

// The script world the repaint is awaited in, apart from the page's own scripts.
constexpr const char* kRepaintWorld = "quill-repaint";
// Resolves once the page's next rendering, which follows its return on screen, is done: the engine
// sends that paint before this answer.
constexpr const char* kAfterNextPaint =
    "await new Promise(done => requestAnimationFrame(() => setTimeout(done)));";
// A page that does not answer (busy, or its process gone) gets its frames back after this.
constexpr auto kRepaintBound = std::chrono::milliseconds(1000);

}  // namespace

WindowVisibility::WindowVisibility(GtkWindow* program, GtkWidget* offscreen, WebKitWebView* view,
                                   OffscreenFrames& frames)
    : program_(program),
      offscreen_(offscreen),
      view_(view),
      frames_(frames),
      mapped_(gtk_widget_get_mapped(GTK_WIDGET(program_))),
      state_(program_, "window-state-event", G_CALLBACK(onProgramState), this),
      mapEvent_(program_, "map-event", G_CALLBACK(onProgramMap), this),
      unmapEvent_(program_, "unmap-event", G_CALLBACK(onProgramMap), this) {
  update();
}

WindowVisibility::~WindowVisibility() { repaintBound_.cancel(); }

gboolean WindowVisibility::onProgramState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  if (event->changed_mask & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN))
    static_cast<WindowVisibility*>(self)->update();
  return GDK_EVENT_PROPAGATE;
}

// A window manager that says when a window is minimised (_NET_WM_STATE_HIDDEN) unmaps the windows
// of the other workspaces too, which GDK then reports only as unmapped.
gboolean WindowVisibility::onProgramMap(GtkWidget*, GdkEventAny* event, gpointer data) {
  auto* self = static_cast<WindowVisibility*>(data);
  self->mapped_ = event->type == GDK_MAP;
  self->update();
  return GDK_EVENT_PROPAGATE;
}

// GDK has set the window's state before it reports the change: withdrawn until the window is
// shown and once it is hidden (a window not yet realized has not been shown).
void WindowVisibility::update() {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(program_));
  const bool shown =
      window && mapped_ &&
      !(gdk_window_get_state(window) & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN));
  if (gtk_widget_get_visible(offscreen_) == shown) return;
  if (shown) {
    gtk_widget_show(offscreen_);
    resumeFramesOnceRepainted();
  } else {
    ++shown_;  // an answer still to come is for a return that is over
    repaintBound_.cancel();
    frames_.hold();
    gtk_widget_hide(offscreen_);
  }
}

void WindowVisibility::resumeFramesOnceRepainted() {
  const unsigned shown = ++shown_;
  std::weak_ptr<WindowVisibility*> alive = self_;
  webkit_web_view_call_async_javascript_function(
      view_, kAfterNextPaint, -1, nullptr, kRepaintWorld, nullptr, nullptr, asyncDone,
      asyncSlot([alive, shown](GObject* view, GAsyncResult* result) {
        GError* error = nullptr;
        glib::GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(view), result, &error));
        glib::GErrorPtr owned(error);  // a page gone or failing: its frames come back all the same
        if (auto self = alive.lock()) (*self)->resumeFrames(shown);
      }));
  repaintBound_ = async::Timer::start(kRepaintBound, [this, shown] { resumeFrames(shown); });
}

void WindowVisibility::resumeFrames(unsigned shown) {
  if (shown != shown_) return;
  repaintBound_.cancel();
  frames_.resume();
}

}  // namespace quill::plugin::webkit
