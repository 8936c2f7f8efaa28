#include "plugin/webkit/drag_and_drop.h"

#include <cmath>

#include "platform/log/log.h"
#include "plugin/webkit/browser_ui/placement.h"
#include "plugin/webkit/dropped_files.h"

namespace quill::plugin::webkit {
namespace {

// Every action a page's drop may choose (its dropEffect); the view's own handlers say which one
// each motion allows.
constexpr auto kActions =
    GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK | GDK_ACTION_PRIVATE);

GdkAtom uriList() { return gdk_atom_intern_static_string("text/uri-list"); }

// Whether the drag offers a uri-list, which may name files.
bool offersUriList(GdkDragContext* context) {
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
    if (GDK_POINTER_TO_ATOM(t->data) == uriList()) return true;
  return false;
}

// A reference to the drag that the continuations of its steps can share.
std::shared_ptr<GdkDragContext> share(GdkDragContext* context) {
  return std::shared_ptr<GdkDragContext>(GDK_DRAG_CONTEXT(g_object_ref(context)), g_object_unref);
}

// The page is given a copy of the files; a source that offers no copy has its own choice.
GdkDragAction copyOrOffered(GdkDragContext* context) {
  return gdk_drag_context_get_actions(context) & GDK_ACTION_COPY
             ? GDK_ACTION_COPY
             : gdk_drag_context_get_suggested_action(context);
}

// GTK places a drag over a window from the window's position as GDK last read it from a configure
// event, and that may lag behind the window manager: when it placed the window after the last one
// GDK read, GDK still says 0,0 and every point of the drag is off by the window's place on the
// screen. What to add to GTK's point of the drag: GDK's position less the server's answer.
GdkPoint placeLag(GtkWindow* window) {
  GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(window));
  GdkPoint read{}, onScreen{};
  gdk_window_get_position(shown, &read.x, &read.y);
  gdk_window_get_origin(shown, &onScreen.x, &onScreen.y);
  return {read.x - onScreen.x, read.y - onScreen.y};
}

void logFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    log::message(e.what());
  }
}

}  // namespace

DragAndDrop::DragAndDrop(GtkWindow* program, WebKitWebView* view, std::function<void()> dragEnded)
    : program_(program),
      view_(view),
      dragEnded_(std::move(dragEnded)),
      page_(view),
      cancellable_(g_cancellable_new()),
      motion_(program_, "drag-motion", G_CALLBACK(onMotion), this),
      leave_(program_, "drag-leave", G_CALLBACK(onLeave), this),
      drop_(program_, "drag-drop", G_CALLBACK(onDrop), this),
      received_(program_, "drag-data-received", G_CALLBACK(onDataReceived), this),
      // After the engine's own handler, which tells the page the drag ended.
      dragEnd_(view_, "drag-end", G_CALLBACK(onDragEnd), this, G_CONNECT_AFTER),
      load_(view_, "load-changed", G_CALLBACK(onLoadChanged), this) {
  // No default behaviour: the view answers each motion and drop itself, with the data it asks for.
  gtk_drag_dest_set(GTK_WIDGET(program_), GtkDestDefaults(0), nullptr, 0, kActions);
  gtk_drag_dest_set_target_list(GTK_WIDGET(program_),
                                gtk_drag_dest_get_target_list(GTK_WIDGET(view_)));
}

DragAndDrop::~DragAndDrop() {
  g_cancellable_cancel(cancellable_.get());
  leaving_.cancel();
  gtk_drag_dest_unset(GTK_WIDGET(program_));
}

void DragAndDrop::toView(gint x, gint y, gint* viewX, gint* viewY) const {
  const GdkPoint lag = placeLag(program_);
  const auto m = browser_ui::viewOnParent(GTK_WIDGET(view_), program_);
  *viewX = static_cast<gint>(std::lround((x + lag.x - m.x) / m.scaleX));
  *viewY = static_cast<gint>(std::lround((y + lag.y - m.y) / m.scaleY));
}

// A drag the page started is the page's own (GTK names its source widget in this process); one
// from another program without a uri-list carries no file.
void DragAndDrop::begin(GdkDragContext* context, guint time) {
  if (const GdkPoint lag = placeLag(program_); lag.x || lag.y)
    log::debug("A drag over the window, whose place GDK has off by " + std::to_string(lag.x) + "," +
               std::to_string(lag.y));
  drag_ = glib::retain(context);
  accepted_ = false;
  paths_.clear();
  types_.clear();
  if (gtk_drag_get_source_widget(context) || !offersUriList(context)) {
    mode_ = Mode::Engine;
    return;
  }
  mode_ = Mode::Probing;
  gtk_drag_get_data(GTK_WIDGET(program_), context, uriList(), time);
}

gboolean DragAndDrop::motionToEngine(GdkDragContext* context, gint viewX, gint viewY, guint time) {
  gboolean handled = FALSE;
  g_signal_emit_by_name(view_, "drag-motion", context, viewX, viewY, time, &handled);
  return handled;
}

gboolean DragAndDrop::onMotion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                               gpointer data) {
  auto* self = static_cast<DragAndDrop*>(data);
  gint viewX = 0, viewY = 0;
  self->toView(x, y, &viewX, &viewY);
  self->lastX_ = viewX;
  self->lastY_ = viewY;
  self->lastTime_ = time;
  self->leaving_.cancel();
  if (context != self->drag_.get()) self->begin(context, time);
  switch (self->mode_) {
    case Mode::Engine:
      return self->motionToEngine(context, viewX, viewY, time);
    case Mode::Probing:
      return TRUE;  // answered once the uri-list is in
    case Mode::Files:
      self->filesOver(context, viewX, viewY, time);
      return TRUE;
  }
  return FALSE;
}

void DragAndDrop::onDataReceived(GtkWidget*, GdkDragContext* context, gint, gint,
                                 GtkSelectionData* selection, guint, guint, gpointer data) {
  auto* self = static_cast<DragAndDrop*>(data);
  if (context != self->drag_.get() || self->mode_ != Mode::Probing) return;
  const guchar* bytes = gtk_selection_data_get_data(selection);
  const gint length = gtk_selection_data_get_length(selection);
  const std::string list =
      bytes && length > 0 ? std::string(reinterpret_cast<const char*>(bytes), length) : "";
  self->paths_ = localFilesOf(list);
  if (self->paths_.empty()) {
    // Links only: the view's, from its next motion on, and this one's answer is its.
    self->mode_ = Mode::Engine;
    self->motionToEngine(context, self->lastX_, self->lastY_, self->lastTime_);
    return;
  }
  self->mode_ = Mode::Files;
  for (const auto& path : self->paths_) self->types_.push_back(typeFromName(path));
  self->filesOver(context, self->lastX_, self->lastY_, self->lastTime_);
}

// Each motion waits for the source's answer to the one before, so the answers keep their order.
void DragAndDrop::filesOver(GdkDragContext* context, gint viewX, gint viewY, guint time) {
  std::weak_ptr<DragAndDrop*> alive = self_;
  auto held = share(context);
  page_.over(viewX, viewY, types_).then([alive, held, time](const async::Future<bool>& over) {
    const bool accepted = !over.error() && over.get();
    auto self = alive.lock();
    if (!self || held.get() != (*self)->drag_.get()) return;
    (*self)->accepted_ = accepted;
    gdk_drag_status(held.get(), accepted ? copyOrOffered(held.get()) : GdkDragAction(0), time);
  });
}

void DragAndDrop::onLeave(GtkWidget*, GdkDragContext* context, guint time, gpointer data) {
  auto* self = static_cast<DragAndDrop*>(data);
  if (context != self->drag_.get() || self->mode_ == Mode::Engine) {
    g_signal_emit_by_name(self->view_, "drag-leave", context, time);
    return;
  }
  std::weak_ptr<DragAndDrop*> alive = self->self_;
  self->leaving_ = async::Timer::start(std::chrono::milliseconds(0), [alive] {
    auto self = alive.lock();
    if (!self) return;
    // A uri-list that comes after this is for a drag no longer here.
    if ((*self)->mode_ == Mode::Files) (*self)->page_.leave();
    (*self)->drag_.reset();
  });
}

gboolean DragAndDrop::onDrop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                             gpointer data) {
  auto* self = static_cast<DragAndDrop*>(data);
  gint viewX = 0, viewY = 0;
  self->toView(x, y, &viewX, &viewY);
  if (context != self->drag_.get() || self->mode_ == Mode::Engine) {
    gboolean handled = FALSE;
    g_signal_emit_by_name(self->view_, "drag-drop", context, viewX, viewY, time, &handled);
    if (handled) return TRUE;
    // Over X, a drop nobody finishes keeps the source's drag open for minutes.
    log::message("A drop the page's view did not take was refused");
    gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
  }
  self->leaving_.cancel();
  if (self->mode_ == Mode::Files && self->accepted_) {
    self->dropFiles(context, viewX, viewY, time);
    return TRUE;
  }
  if (self->mode_ == Mode::Files) {
    self->page_.leave();
    log::debug("A drop of files where the page takes none was refused");
  } else {
    log::message("A drop was refused: its source had not said what it carries yet");
  }
  self->drag_.reset();
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

// The source waits for the drop's end until the files are read, so its answer is the truth.
void DragAndDrop::dropFiles(GdkDragContext* context, gint viewX, gint viewY, guint time) {
  std::weak_ptr<DragAndDrop*> alive = self_;
  auto held = share(context);
  const unsigned document = document_;
  drag_.reset();
  readDroppedFiles(paths_, cancellable_.get())
      .then([alive, held, time, document, viewX,
             viewY](const async::Future<std::vector<DroppedFile>>& read) {
        const auto error = read.error();  // read even when nobody is left to take it
        auto self = alive.lock();
        if (!self) {
          gtk_drag_finish(held.get(), FALSE, FALSE, time);
          return;
        }
        if (error) {
          logFailure(error);
          gtk_drag_finish(held.get(), FALSE, FALSE, time);
          return;
        }
        if (document != (*self)->document_) {
          log::message(
              "The dropped files are not given: another page was loaded while they "
              "were read");
          gtk_drag_finish(held.get(), FALSE, FALSE, time);
          return;
        }
        const auto& files = read.get();
        if (files.empty()) {
          (*self)->page_.leave();
          gtk_drag_finish(held.get(), FALSE, FALSE, time);
          return;
        }
        // The source hears of success only once the page has the files.
        (*self)
            ->page_.drop(viewX, viewY, files)
            .then([held, time](const async::Future<bool>& dropped) {
              const auto error = dropped.error();
              if (error) logFailure(error);
              gtk_drag_finish(held.get(), !error, FALSE, time);
            });
      });
}

void DragAndDrop::onDragEnd(GtkWidget*, GdkDragContext*, gpointer data) {
  static_cast<DragAndDrop*>(data)->dragEnded_();
}

void DragAndDrop::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) ++static_cast<DragAndDrop*>(data)->document_;
}

}  // namespace quill::plugin::webkit
