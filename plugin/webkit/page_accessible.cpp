#include "plugin/webkit/page_accessible.h"

namespace quill::plugin::webkit {

PageAccessible::PageAccessible(GtkWidget* offscreen, GtkWidget* view,
                               texture::TextureSource& frames)
    : frames_(frames) {
  // The application's accessible lists the windows that show from the time it exists, and leaves
  // out those whose role is "redundant object"; it must exist before the window shows.
  atk_get_root();
  atk_object_set_role(gtk_widget_get_accessible(offscreen), ATK_ROLE_REDUNDANT_OBJECT);
  // The view's accessible is only the socket that joins the page's tree to ours: as a redundant
  // object GTK does not report the view's keyboard focus on it, which comes after the page has
  // reported the focus of the field clicked, and screen readers pass over it (its empty state set
  // would be read as "grayed").
  AtkObject* socket = gtk_widget_get_accessible(view);
  atk_object_set_role(socket, ATK_ROLE_REDUNDANT_OBJECT);
  frames_.setAccessible(socket);
}

PageAccessible::~PageAccessible() { frames_.setAccessible(nullptr); }

}  // namespace quill::plugin::webkit
