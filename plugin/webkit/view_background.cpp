#include "plugin/webkit/view_background.h"

namespace quill::plugin::webkit {
namespace {

constexpr GdkRGBA kWhite{1, 1, 1, 1};

GdkRGBA themeBackground(GtkWidget* window) {
  GdkRGBA colour = kWhite;
  if (!gtk_style_context_lookup_color(gtk_widget_get_style_context(window), "theme_bg_color",
                                      &colour))
    return kWhite;
  colour.alpha = 1;  // the view paints it opaque
  return colour;
}

}  // namespace

ViewBackground::ViewBackground(WebKitWebView* view, GtkWindow* programWindow)
    : view_(view),
      window_(GTK_WIDGET(programWindow)),
      styleUpdated_(window_, "style-updated", G_CALLBACK(onStyleUpdated), this),
      loadChanged_(view, "load-changed", G_CALLBACK(onLoadChanged), this) {
  update();
}

bool ViewBackground::isDark(GtkWidget* window) {
  const GdkRGBA c = themeBackground(window);
  return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue < 0.5;
}

void ViewBackground::onStyleUpdated(GtkWidget*, gpointer self) {
  static_cast<ViewBackground*>(self)->update();
}

void ViewBackground::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<ViewBackground*>(data);
  if (event != WEBKIT_LOAD_COMMITTED || self->pageCommitted_) return;
  self->pageCommitted_ = true;
  self->update();
}

void ViewBackground::update() {
  const GdkRGBA colour = !pageCommitted_ && isDark(window_) ? themeBackground(window_) : kWhite;
  GdkRGBA current;
  webkit_web_view_get_background_color(view_, &current);
  if (!gdk_rgba_equal(&current, &colour)) webkit_web_view_set_background_color(view_, &colour);
}

}  // namespace quill::plugin::webkit
