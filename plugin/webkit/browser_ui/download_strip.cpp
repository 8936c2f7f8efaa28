// The download strip is a pop-up window: it never takes the focus from the program's window, the
// window manager neither frames nor places it, and GTK can put it at a point of the program's
// window on X11 and Wayland alike. It follows that window, since the window manager does not.
#include "plugin/webkit/browser_ui/download_strip.h"

#include <algorithm>
#include <memory>

namespace quill::plugin::webkit::browser_ui {

DownloadStrip::DownloadStrip(GtkWidget* view, GtkWindow* parent)
    : view_(view),
      parent_(parent),
      window_(gtk_window_new(GTK_WINDOW_POPUP)),
      scroller_(gtk_scrolled_window_new(nullptr, nullptr)),
      rows_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)),
      watch_(view, parent, [this] { place(); }) {
  gtk_widget_set_name(window_, "download-strip");
  gtk_window_set_transient_for(GTK_WINDOW(window_), parent);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(window_), TRUE);
  gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_NOTIFICATION);
  GtkWidget* frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_OUT);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller_), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller_), TRUE);
  gtk_container_add(GTK_CONTAINER(scroller_), rows_);
  gtk_container_add(GTK_CONTAINER(frame), scroller_);
  gtk_container_add(GTK_CONTAINER(window_), frame);
  for (GtkWidget* widget : {frame, scroller_, rows_}) gtk_widget_show(widget);

  g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);
  g_signal_connect(window_, "size-allocate", G_CALLBACK(onAllocate), this);
  viewDestroy_ = {view, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer window) {
                    gtk_widget_destroy(GTK_WIDGET(window));
                  }),
                  window_};
}

DownloadStrip* DownloadStrip::install(GtkWidget* view, GtkWindow* parent) {
  auto strip = std::make_unique<DownloadStrip>(view, parent);
  GtkWidget* window = strip->window();
  return glib::keepWith(window, std::move(strip));
}

DownloadStrip* DownloadStrip::of(GtkWidget* window) {
  return glib::keptWith<DownloadStrip>(window);
}

DownloadRow* DownloadStrip::addRow(const std::string& name, std::function<void()> cancel) {
  DownloadRow* row = DownloadRow::create(parent_, name, std::move(cancel), [this] { place(); });
  GList* before = gtk_container_get_children(GTK_CONTAINER(rows_));
  if (before != nullptr) {
    GtkWidget* line = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_widget_show(line);
    gtk_box_pack_start(GTK_BOX(rows_), line, FALSE, TRUE, 0);
  }
  g_list_free(before);
  gtk_box_pack_start(GTK_BOX(rows_), row->widget(), FALSE, TRUE, 0);
  place();
  return row;
}

void DownloadStrip::place() {
  // A dismissed row leaves its separator behind: no line may start or end the list, or follow
  // another.
  GList* children = gtk_container_get_children(GTK_CONTAINER(rows_));
  bool rowSeen = false;
  for (GList* it = children; it != nullptr; it = it->next) {
    auto* child = GTK_WIDGET(it->data);
    const bool isLine = GTK_IS_SEPARATOR(child);
    const bool nextIsLine = it->next == nullptr || GTK_IS_SEPARATOR(it->next->data);
    if (isLine && (!rowSeen || nextIsLine)) gtk_widget_destroy(child);
    rowSeen = rowSeen || !isLine;
  }
  g_list_free(children);

  const std::optional<GdkRectangle> shown = watch_.onScreen();
  if (!rowSeen || !shown) {
    gtk_widget_hide(window_);
    return;
  }
  // At most half the view high: more rows scroll.
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroller_), shown->height / 2);
  int height = 0;
  gtk_widget_get_preferred_height_for_width(window_, shown->width, nullptr, &height);
  height = std::min(height, shown->height);
  gtk_window_resize(GTK_WINDOW(window_), shown->width, height);
  bottomLeft_ = {shown->x, shown->y + shown->height};
  // Until GTK gives the strip its new height (see onAllocate), it keeps the one it has.
  moveTo(bottomLeft_.x,
         bottomLeft_.y -
             (gtk_widget_get_mapped(window_) ? gtk_widget_get_allocated_height(window_) : height));
  gtk_widget_show(window_);
}

void DownloadStrip::moveTo(int x, int y) {
  if (GdkWindow* shown = gtk_widget_get_window(window_);
      shown != nullptr && gtk_widget_get_mapped(window_)) {
    int left = 0, top = 0;
    gdk_window_get_origin(shown, &left, &top);
    if (left == x && top == y) return;
  }
  gtk_window_move(GTK_WINDOW(window_), x, y);
}

// The strip's bottom stays on the view's whatever height GTK gives it, which may be a pixel more
// or less than it asked for.
void DownloadStrip::onAllocate(GtkWidget*, GdkRectangle* allocation, gpointer self) {
  auto* strip = static_cast<DownloadStrip*>(self);
  strip->moveTo(strip->bottomLeft_.x, strip->bottomLeft_.y - allocation->height);
}

// The parent goes first when it is destroyed: let go of it while it is still there.
void DownloadStrip::onDestroy(GtkWidget*, gpointer self) {
  auto* strip = static_cast<DownloadStrip*>(self);
  strip->watch_.stop();
  strip->viewDestroy_ = {};
}

}  // namespace quill::plugin::webkit::browser_ui
