#include "plugin/webkit/drag_and_drop.h"

#include <cmath>

#include "plugin/webkit/browser_ui/placement.h"

namespace quill::plugin::webkit {
namespace {

// Every action a page's drop may choose (its dropEffect); the view's own handlers say which one
// each motion allows.
constexpr auto kActions =
    GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK | GDK_ACTION_PRIVATE);

}  // namespace

DragAndDrop::DragAndDrop(GtkWindow* program, GtkWidget* view, std::function<void()> dragEnded)
    : program_(program),
      view_(view),
      dragEnded_(std::move(dragEnded)),
      motion_(program_, "drag-motion", G_CALLBACK(onMotion), this),
      leave_(program_, "drag-leave", G_CALLBACK(onLeave), this),
      drop_(program_, "drag-drop", G_CALLBACK(onDrop), this),
      // After the engine's own handler, which tells the page the drag ended.
      dragEnd_(view_, "drag-end", G_CALLBACK(onDragEnd), this, G_CONNECT_AFTER) {
  // No default behaviour: the view answers each motion and drop itself, with the data it asks for.
  gtk_drag_dest_set(GTK_WIDGET(program_), GtkDestDefaults(0), nullptr, 0, kActions);
  gtk_drag_dest_set_target_list(GTK_WIDGET(program_), gtk_drag_dest_get_target_list(view_));
}

DragAndDrop::~DragAndDrop() { gtk_drag_dest_unset(GTK_WIDGET(program_)); }

void DragAndDrop::toView(gint x, gint y, gint* viewX, gint* viewY) const {
  const auto m = browser_ui::viewOnParent(view_, program_);
  *viewX = static_cast<gint>(std::lround((x - m.x) / m.scaleX));
  *viewY = static_cast<gint>(std::lround((y - m.y) / m.scaleY));
}

gboolean DragAndDrop::onMotion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                               gpointer data) {
  auto* self = static_cast<DragAndDrop*>(data);
  gint viewX = 0, viewY = 0;
  self->toView(x, y, &viewX, &viewY);
  gboolean handled = FALSE;
  g_signal_emit_by_name(self->view_, "drag-motion", context, viewX, viewY, time, &handled);
  return handled;
}

void DragAndDrop::onLeave(GtkWidget*, GdkDragContext* context, guint time, gpointer data) {
  auto* self = static_cast<DragAndDrop*>(data);
  g_signal_emit_by_name(self->view_, "drag-leave", context, time);
}

gboolean DragAndDrop::onDrop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                             gpointer data) {
  auto* self = static_cast<DragAndDrop*>(data);
  gint viewX = 0, viewY = 0;
  self->toView(x, y, &viewX, &viewY);
  gboolean handled = FALSE;
  g_signal_emit_by_name(self->view_, "drag-drop", context, viewX, viewY, time, &handled);
  return handled;
}

void DragAndDrop::onDragEnd(GtkWidget*, GdkDragContext*, gpointer data) {
  static_cast<DragAndDrop*>(data)->dragEnded_();
}

}  // namespace quill::plugin::webkit
