#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/loop.h"
#include "platform/glib/handles.h"
#include "plugin/webkit/page_file_drag.h"

namespace quill::plugin::webkit {

// Drag and drop between the page and the program's window, as on an on-screen view.
//
// The engine's own drag source runs from the off-screen view unchanged: GTK's drag takes the
// pointer with a window of its own and offers the data from there, so a drag leaves the page for
// the page itself or for any other program. The off-screen window cannot be a drop target, so the
// program's window is one in its stead, with the view's own targets: each motion, leave and drop
// over it goes on to the view at the place of the page under the pointer, and the view asks for
// the data and gives the page its drag events as it would on screen.
//
// Files are the exception: the engine gives a page none. A drag from another program that offers
// a uri-list has it read at its first motion; when it names local files, the engine never sees the
// drag, and PageFileDrag gives the page its events instead. The files are read only on the drop,
// and only if the page took it (it cancelled the last dragover); they go to the document that was
// under the pointer then, never to one loaded since.
class DragAndDrop {
 public:
  // `dragEnded` runs when a drag the page started is over, dropped or cancelled: the pointer
  // was the drag's until then, so the view never saw the button's release.
  DragAndDrop(GtkWindow* program, WebKitWebView* view, std::function<void()> dragEnded);
  DragAndDrop(const DragAndDrop&) = delete;
  DragAndDrop& operator=(const DragAndDrop&) = delete;
  ~DragAndDrop();

 private:
  // Whose a drag over the program's window is.
  enum class Mode {
    Engine,   // the view's: anything but files from another program
    Probing,  // its uri-list asked for, to tell
    Files,    // ours: local files from another program
  };

  static gboolean onMotion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                           gpointer self);
  static void onLeave(GtkWidget*, GdkDragContext* context, guint time, gpointer self);
  static gboolean onDrop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                         gpointer self);
  static void onDataReceived(GtkWidget*, GdkDragContext* context, gint x, gint y,
                             GtkSelectionData* data, guint info, guint time, gpointer self);
  static void onDragEnd(GtkWidget*, GdkDragContext*, gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  // (x, y) of the program's window as a point of the view.
  void toView(gint x, gint y, gint* viewX, gint* viewY) const;
  void begin(GdkDragContext* context, guint time);
  gboolean motionToEngine(GdkDragContext* context, gint viewX, gint viewY, guint time);
  void filesOver(GdkDragContext* context, gint viewX, gint viewY, guint time);
  void dropFiles(GdkDragContext* context, gint viewX, gint viewY, guint time);

  GtkWindow* program_;
  WebKitWebView* view_;
  std::function<void()> dragEnded_;
  PageFileDrag page_;
  glib::GObjectPtr<GCancellable> cancellable_;
  // The drag over the program's window, or the last one.
  glib::GObjectPtr<GdkDragContext> drag_;
  Mode mode_ = Mode::Engine;
  gint lastX_ = 0, lastY_ = 0;  // of the view, at the last motion
  guint lastTime_ = 0;
  std::vector<std::string> paths_, types_;  // the files of a drag of ours
  bool accepted_ = false;                   // by the page's last dragover
  // GTK leaves a drop target before the drop: the page's dragleave waits to see whether one comes.
  async::Timer leaving_;
  unsigned document_ = 0;  // counts the documents the view has shown
  std::shared_ptr<DragAndDrop*> self_ = std::make_shared<DragAndDrop*>(this);
  glib::SignalConnection motion_, leave_, drop_, received_, dragEnd_, load_;
};

}  // namespace quill::plugin::webkit
