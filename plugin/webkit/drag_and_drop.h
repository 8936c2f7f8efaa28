#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "platform/glib/handles.h"

namespace quill::plugin::webkit {

// Drag and drop between the page and the program's window, as on an on-screen view.
//
// The engine's own drag source runs from the off-screen view unchanged: GTK's drag takes the
// pointer with a window of its own and offers the data from there, so a drag leaves the page for
// the page itself or for any other program. The off-screen window cannot be a drop target, so the
// program's window is one in its stead, with the view's own targets: each motion, leave and drop
// over it goes on to the view at the place of the page under the pointer, and the view asks for
// the data and gives the page its drag events as it would on screen.
class DragAndDrop {
 public:
  // `dragEnded` runs when a drag the page started is over, dropped or cancelled: the pointer
  // was the drag's until then, so the view never saw the button's release.
  DragAndDrop(GtkWindow* program, GtkWidget* view, std::function<void()> dragEnded);
  DragAndDrop(const DragAndDrop&) = delete;
  DragAndDrop& operator=(const DragAndDrop&) = delete;
  ~DragAndDrop();

 private:
  static gboolean onMotion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                           gpointer self);
  static void onLeave(GtkWidget*, GdkDragContext* context, guint time, gpointer self);
  static gboolean onDrop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                         gpointer self);
  static void onDragEnd(GtkWidget*, GdkDragContext*, gpointer self);
  // (x, y) of the program's window as a point of the view.
  void toView(gint x, gint y, gint* viewX, gint* viewY) const;

  GtkWindow* program_;
  GtkWidget* view_;
  std::function<void()> dragEnded_;
  glib::SignalConnection motion_, leave_, drop_, dragEnd_;
};

}  // namespace quill::plugin::webkit
