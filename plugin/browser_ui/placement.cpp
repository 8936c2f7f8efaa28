// Maps rectangles of the off-screen view onto the program's window.
#include "plugin/browser_ui/placement.h"

#include <algorithm>
#include <cmath>

namespace quill::plugin::browser_ui {

GdkRectangle toParent(GtkWidget* view, GtkWindow* parent, GdkRectangle inView) {
  GtkWidget* content = gtk_bin_get_child(GTK_BIN(parent));
  // With no content widget there is no offset or scale to read, so the rectangle stays as it is.
  if (content == nullptr) return inView;
  GtkAllocation shown;
  gtk_widget_get_allocation(content, &shown);
  int viewWidth = gtk_widget_get_allocated_width(view);
  int viewHeight = gtk_widget_get_allocated_height(view);
  // A view 800 wide shown 400 wide gives 0.5: x = 100 lands 50 right of shown.x. A width of 0 or 1
  // means no real allocation yet.
  double sx = viewWidth > 1 ? double(shown.width) / viewWidth : 1.0;
  double sy = viewHeight > 1 ? double(shown.height) / viewHeight : 1.0;
  return GdkRectangle{shown.x + int(std::lround(inView.x * sx)),
                      shown.y + int(std::lround(inView.y * sy)),
                      std::max(1, int(std::lround(inView.width * sx))),
                      std::max(1, int(std::lround(inView.height * sy)))};
}

}  // namespace quill::plugin::browser_ui
