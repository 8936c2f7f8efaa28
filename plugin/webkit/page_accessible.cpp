#include "plugin/webkit/page_accessible.h"

namespace quill::plugin::webkit {

PageAccessible::PageAccessible(GtkWidget* offscreen, GtkWidget* view,
                               texture::TextureSource& frames)
    : frames_(frames) {
  // The application's accessible lists the windows that show from the time it exists, and leaves
  // out those whose role is "redundant object"; it must exist before the window shows.
  atk_get_root();
  atk_object_set_role(gtk_widget_get_accessible(offscreen), ATK_ROLE_REDUNDANT_OBJECT);
  frames_.setAccessible(gtk_widget_get_accessible(view));
}

PageAccessible::~PageAccessible() { frames_.setAccessible(nullptr); }

}  // namespace quill::plugin::webkit
