/*
 * Makes BusySpinner's accessible object from a GType registered at run time, whose class functions
 * call the parent's and add a name and the busy state. The constructor sets this type on the
 * widget's class. From then on a change of the "active" property reaches widgetChanged, which
 * announces the state that referenceStates reports when asked.
 */
#include "app/busy_spinner.h"
#include "platform/text/translation.h"

#include <gtk/gtk-a11y.h>

#include <cstring>

namespace quill::app {
namespace {

GType accessibleType = 0;
gpointer parentClass = nullptr;

bool spinning(AtkObject* object) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  gboolean active = FALSE;
  // The widget is null once it has been destroyed while its accessible object is still held; that
  // counts as not spinning.
  if (widget) g_object_get(widget, "active", &active, nullptr);
  return active;
}

void initialize(AtkObject* object, gpointer widget) {
  ATK_OBJECT_CLASS(parentClass)->initialize(object, widget);
  atk_object_set_name(object, _("Loading"));
}

AtkStateSet* referenceStates(AtkObject* object) {
  AtkStateSet* states = ATK_OBJECT_CLASS(parentClass)->ref_state_set(object);
  if (spinning(object)) atk_state_set_add_state(states, ATK_STATE_BUSY);
  return states;
}

void widgetChanged(GObject* widget, GParamSpec* property) {
  AtkObject* object = gtk_widget_get_accessible(GTK_WIDGET(widget));
  if (std::strcmp(property->name, "active") == 0)
    atk_object_notify_state_change(object, ATK_STATE_BUSY, spinning(object));
  GTK_WIDGET_ACCESSIBLE_CLASS(parentClass)->notify_gtk(widget, property);
}

void classInit(gpointer klass, gpointer) {
  parentClass = g_type_class_peek_parent(klass);
  ATK_OBJECT_CLASS(klass)->initialize = initialize;
  ATK_OBJECT_CLASS(klass)->ref_state_set = referenceStates;
  GTK_WIDGET_ACCESSIBLE_CLASS(klass)->notify_gtk = widgetChanged;
}

// A type name can be registered once in a process, so the GType is kept for later calls.
GType busySpinnerAccessibleType() {
  if (!accessibleType)
    accessibleType =
        g_type_register_static_simple(GTK_TYPE_SPINNER_ACCESSIBLE, "QuillBusySpinnerAccessible",
                                      sizeof(GtkSpinnerAccessibleClass), classInit,
                                      sizeof(GtkSpinnerAccessible), nullptr, GTypeFlags(0));
  return accessibleType;
}

}  // namespace

// The type name gives this widget a GType of its own; without it the accessible type would be set
// on the class shared by gtkmm's other spinners.
BusySpinner::BusySpinner() : Glib::ObjectBase("QuillBusySpinner") {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_GET_CLASS(Gtk::Widget::gobj()),
                                       busySpinnerAccessibleType());
}

}  // namespace quill::app
