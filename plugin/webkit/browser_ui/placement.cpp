// Maps rectangles of the off-screen view onto the program's window.
#include "plugin/webkit/browser_ui/placement.h"

#include <algorithm>
#include <cmath>

namespace quill::plugin::webkit::browser_ui {

ViewOnParent viewOnParent(GtkWidget* view, GtkWindow* parent) {
  GtkWidget* content = gtk_bin_get_child(GTK_BIN(parent));
  // An empty window gives the default mapping: offset 0, scale 1.
  if (content == nullptr) return {};
  GtkAllocation shown;
  gtk_widget_get_allocation(content, &shown);
  const int viewWidth = gtk_widget_get_allocated_width(view);
  const int viewHeight = gtk_widget_get_allocated_height(view);
  // GTK reports a side of 1 for a widget without an allocation, so such a side keeps scale 1
  // instead of a huge factor. A view 1600 wide shown 800 wide gives 0.5.
  return {double(shown.x), double(shown.y), viewWidth > 1 ? double(shown.width) / viewWidth : 1.0,
          viewHeight > 1 ? double(shown.height) / viewHeight : 1.0};
}

// With x 10 and scaleX 0.5, a rectangle at 101, 40 wide, lands at 61 (60.5 rounds away from zero),
// 20 wide.
GdkRectangle toParent(GtkWidget* view, GtkWindow* parent, GdkRectangle inView) {
  const ViewOnParent m = viewOnParent(view, parent);
  return GdkRectangle{int(std::lround(m.x + inView.x * m.scaleX)),
                      int(std::lround(m.y + inView.y * m.scaleY)),
                      std::max(1, int(std::lround(inView.width * m.scaleX))),
                      std::max(1, int(std::lround(inView.height * m.scaleY)))};
}

}  // namespace quill::plugin::webkit::browser_ui
