/*
 * Keeps the view's background colour and one user style sheet in step with the window's theme.
 * Theme changes and the first committed load both lead to update(), which works out the two from
 * the theme and pageCommitted_. useSheet() then replaces the sheet only when its text differs.
 */
#include "plugin/webkit/view_background.h"

namespace quill::plugin::webkit {
namespace {

constexpr GdkRGBA kWhite{1, 1, 1, 1};

// A theme that does not define the colour counts as white, and so as light.
GdkRGBA themeBackground(GtkWidget* window) {
  GdkRGBA colour = kWhite;
  if (!gtk_style_context_lookup_color(gtk_widget_get_style_context(window), "theme_bg_color",
                                      &colour))
    return kWhite;
  colour.alpha = 1;  // the view paints it opaque
  return colour;
}

// Only while the document has no body: once it has, its canvas is the page's to colour.
std::string bodilessDocumentCss(const GdkRGBA& colour) {
  const auto css = glib::takeString(gdk_rgba_to_string(&colour));
  return "html:not(:has(> body)) { background-color: " + css + " }";
}

}  // namespace

ViewBackground::ViewBackground(WebKitWebView* view, WebKitUserContentManager* content,
                               GtkWindow* programWindow)
    : view_(view),
      content_(content),
      window_(GTK_WIDGET(programWindow)),
      styleUpdated_(window_, "style-updated", G_CALLBACK(onStyleUpdated), this),
      loadChanged_(view, "load-changed", G_CALLBACK(onLoadChanged), this) {
  update();
}

ViewBackground::~ViewBackground() { useSheet(""); }

bool ViewBackground::isDark(GtkWidget* window) {
  const GdkRGBA c = themeBackground(window);
  // The weights add up to 1, so a grey gives its own level: 0.2 is dark, 0.9 is not.
  return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue < 0.5;
}

void ViewBackground::onStyleUpdated(GtkWidget*, gpointer self) {
  static_cast<ViewBackground*>(self)->update();
}

void ViewBackground::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<ViewBackground*>(data);
  if (event != WEBKIT_LOAD_COMMITTED || self->pageCommitted_) return;
  // Set before update(), which reads it to drop the dark view colour; later commits change nothing
  // here.
  self->pageCommitted_ = true;
  self->update();
}

void ViewBackground::update() {
  const bool dark = isDark(window_);
  const GdkRGBA theme = themeBackground(window_);
  // A dark theme gives its own colour before the first commit and white after it; a light theme
  // gives white throughout.
  const GdkRGBA colour = dark && !pageCommitted_ ? theme : kWhite;
  GdkRGBA current;
  webkit_web_view_get_background_color(view_, &current);
  if (!gdk_rgba_equal(&current, &colour)) webkit_web_view_set_background_color(view_, &colour);
  useSheet(dark ? bodilessDocumentCss(theme) : "");
}

void ViewBackground::useSheet(const std::string& css) {
  if (css == sheetCss_) return;
  // The old sheet is taken out before the new one goes in, so at most one of ours is registered.
  if (sheet_) webkit_user_content_manager_remove_style_sheet(content_, sheet_.get());
  sheet_.reset();
  sheetCss_ = css;
  if (css.empty()) return;
  sheet_.reset(webkit_user_style_sheet_new(css.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                           WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr));
  webkit_user_content_manager_add_style_sheet(content_, sheet_.get());
}

}  // namespace quill::plugin::webkit
