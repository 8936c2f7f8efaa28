#include "plugin/webkit/offscreen_host.h"

namespace quill::plugin::webkit {
namespace {

struct OffscreenHost {
  GtkWindow parent;
};
struct OffscreenHostClass {
  GtkWindowClass parent;
};

G_DEFINE_TYPE(OffscreenHost, offscreen_host, GTK_TYPE_WINDOW)

// GtkWindow's own show, hide and resizing speak to a window manager, which an off-screen window has
// none of: GDK's off-screen windows leave those calls undefined. Past the visible flag, which only
// GtkWidget's own handlers set, the window is shown, hidden and sized here.
GtkWidgetClass* widgetClass() { return GTK_WIDGET_CLASS(g_type_class_peek(GTK_TYPE_WIDGET)); }

void sizeToChild(GtkWidget* widget) {
  GtkRequisition size;
  gtk_widget_get_preferred_size(widget, &size, nullptr);
  GtkAllocation allocation{0, 0, size.width, size.height};
  gtk_widget_size_allocate(widget, &allocation);
}

void realize(GtkWidget* widget) {
  gtk_widget_set_realized(widget, TRUE);
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  GdkWindowAttr attributes{};
  attributes.x = allocation.x;
  attributes.y = allocation.y;
  attributes.width = allocation.width;
  attributes.height = allocation.height;
  attributes.window_type = GDK_WINDOW_OFFSCREEN;
  attributes.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK;
  attributes.visual = gtk_widget_get_visual(widget);
  attributes.wclass = GDK_INPUT_OUTPUT;
  GdkWindow* window = gdk_window_new(gtk_widget_get_parent_window(widget), &attributes,
                                     GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL);
  gtk_widget_set_window(widget, window);
  gtk_widget_register_window(widget, window);
  if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget)))
    gtk_widget_set_parent_window(child, window);
}

void show(GtkWidget* widget) {
  widgetClass()->show(widget);
  sizeToChild(widget);
  gtk_widget_map(widget);
}

void hide(GtkWidget* widget) {
  widgetClass()->hide(widget);
  gtk_widget_unmap(widget);
}

void checkResize(GtkContainer* container) {
  if (gtk_widget_get_visible(GTK_WIDGET(container))) sizeToChild(GTK_WIDGET(container));
}

void sizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
  gtk_widget_set_allocation(widget, allocation);
  if (gtk_widget_get_realized(widget))
    gdk_window_move_resize(gtk_widget_get_window(widget), allocation->x, allocation->y,
                           allocation->width, allocation->height);
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (child && gtk_widget_get_visible(child)) {
    GtkAllocation inside{0, 0, allocation->width, allocation->height};
    gtk_widget_size_allocate(child, &inside);
  }
  gtk_widget_queue_draw(widget);
}

void preferredWidth(GtkWidget* widget, int* minimum, int* natural) {
  *minimum = *natural = 0;
  if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget)); child && gtk_widget_get_visible(child))
    gtk_widget_get_preferred_width(child, minimum, natural);
}

void preferredHeight(GtkWidget* widget, int* minimum, int* natural) {
  *minimum = *natural = 0;
  if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget)); child && gtk_widget_get_visible(child))
    gtk_widget_get_preferred_height(child, minimum, natural);
}

void offscreen_host_class_init(OffscreenHostClass* type) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(type);
  widget->realize = realize;
  widget->show = show;
  widget->hide = hide;
  widget->size_allocate = sizeAllocate;
  widget->get_preferred_width = preferredWidth;
  widget->get_preferred_height = preferredHeight;
  GTK_CONTAINER_CLASS(type)->check_resize = checkResize;
}

// On focus-in GtkWindow asks every pointer whether the mnemonic modifier is held, through the X
// server, for a window that has no X window: GDK casts the off-screen window to an X11 one (two
// "invalid cast" warnings) and sends a request that fails. Nothing off screen has mnemonics (its
// keys are the page's), so it needs no mnemonic modifier.
void offscreen_host_init(OffscreenHost* host) {
  gtk_window_set_mnemonic_modifier(GTK_WINDOW(host), static_cast<GdkModifierType>(0));
}

}  // namespace

GtkWidget* offscreenHostNew() {
  return GTK_WIDGET(g_object_new(offscreen_host_get_type(), "type", GTK_WINDOW_POPUP, nullptr));
}

bool isOffscreenHost(gpointer widget) {
  return G_TYPE_CHECK_INSTANCE_TYPE(widget, offscreen_host_get_type());
}

cairo_surface_t* offscreenHostSurface(GtkWidget* host) {
  GdkWindow* window = gtk_widget_get_window(host);
  return window ? gdk_offscreen_window_get_surface(window) : nullptr;
}

}  // namespace quill::plugin::webkit
