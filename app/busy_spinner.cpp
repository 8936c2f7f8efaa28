/*
 * Draws a ring spinner with cairo and gives it an accessible object that reports itself busy while
 * the widget's "active" property is true. That property drives both halves: a change starts or
 * stops the frame callback that requests redraws, and it is also announced to assistive
 * technologies. The constructor ties the accessible type to the widget class, and the type's class
 * set-up stores the parent class through which the overrides chain up.
 */
#include "app/busy_spinner.h"

#include <gtk/gtk-a11y.h>
#include <gtkmm/settings.h>

#include <algorithm>
#include <cstring>
#include <numbers>

#include "platform/text/translation.h"

namespace quill::app {
namespace {

GType accessibleType = 0;
gpointer parentClass = nullptr;

// Reads the property afresh instead of keeping a copy; an accessible whose widget is gone counts
// as not spinning.
bool spinning(AtkObject* object) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  gboolean active = FALSE;
  if (widget) g_object_get(widget, "active", &active, nullptr);
  return active;
}

void initialize(AtkObject* object, gpointer widget) {
  ATK_OBJECT_CLASS(parentClass)->initialize(object, widget);
  atk_object_set_name(object, _("Loading"));
}

AtkStateSet* referenceStates(AtkObject* object) {
  // The parent returns a new reference, which passes on to the caller, so it is not released here.
  AtkStateSet* states = ATK_OBJECT_CLASS(parentClass)->ref_state_set(object);
  if (spinning(object)) atk_state_set_add_state(states, ATK_STATE_BUSY);
  return states;
}

void widgetChanged(GObject* widget, GParamSpec* property) {
  AtkObject* object = gtk_widget_get_accessible(GTK_WIDGET(widget));
  if (std::strcmp(property->name, "active") == 0)
    atk_object_notify_state_change(object, ATK_STATE_BUSY, spinning(object));
  // Every property goes on to the parent, "active" included, so its own handling of changes still
  // runs.
  GTK_WIDGET_ACCESSIBLE_CLASS(parentClass)->notify_gtk(widget, property);
}

void classInit(gpointer klass, gpointer) {
  parentClass = g_type_class_peek_parent(klass);
  ATK_OBJECT_CLASS(klass)->initialize = initialize;
  ATK_OBJECT_CLASS(klass)->ref_state_set = referenceStates;
  GTK_WIDGET_ACCESSIBLE_CLASS(klass)->notify_gtk = widgetChanged;
}

GType busySpinnerAccessibleType() {
  // A type name can be registered only once per process, so later calls reuse the stored id.
  if (!accessibleType)
    accessibleType =
        g_type_register_static_simple(GTK_TYPE_SPINNER_ACCESSIBLE, "QuillBusySpinnerAccessible",
                                      sizeof(GtkSpinnerAccessibleClass), classInit,
                                      sizeof(GtkSpinnerAccessible), nullptr, GTypeFlags(0));
  return accessibleType;
}

constexpr gint64 kTurnMicroseconds = 1'000'000;

}  // namespace

BusySpinner::BusySpinner() : Glib::ObjectBase("QuillBusySpinner") {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_GET_CLASS(Gtk::Widget::gobj()),
                                       busySpinnerAccessibleType());
  property_active().signal_changed().connect([this] { followActive(); });
}

// A turn a second while active, as the theme's spinner; still where the desktop turns
// animations off.
void BusySpinner::followActive() {
  const bool turning =
      property_active() && Gtk::Settings::get_default()->property_gtk_enable_animations();
  // The id doubles as the running flag, so repeated changes never stack a second callback.
  if (turning && !tick_) {
    tick_ = add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>&) {
      queue_draw();
      return true;
    });
  } else if (!turning && tick_) {
    remove_tick_callback(tick_);
    // Zero also tells on_draw to hold the arc at angle 0.
    tick_ = 0;
  }
  queue_draw();
}

bool BusySpinner::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (!property_active()) return true;
  const double width = get_allocated_width(), height = get_allocated_height();
  // A 32 × 32 area gives a line of 4 and a radius of 16 - 2 = 14, which keeps the stroke's outer
  // edge inside the area. At 1 × 1 the minimum of 1.5 makes the radius -0.25, and nothing is
  // drawn.
  const double lineWidth = std::max(1.5, std::min(width, height) / 8);
  const double radius = std::min(width, height) / 2 - lineWidth / 2;
  if (radius <= 0) return true;
  double angle = 0;
  if (tick_) {
    const gint64 now =
        gdk_frame_clock_get_frame_time(gtk_widget_get_frame_clock(GTK_WIDGET(gobj())));
    // The remainder is taken in integers, before the conversion to double; 250,000 µs into a
    // second gives π/2, a quarter turn.
    angle = 2 * std::numbers::pi * double(now % kTurnMicroseconds) / kTurnMicroseconds;
  }
  const Gdk::RGBA color = get_style_context()->get_color(get_state_flags());
  cr->set_line_width(lineWidth);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  // A faint track, and a quarter of it in the text's colour that turns.
  cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha() / 4);
  cr->arc(width / 2, height / 2, radius, 0, 2 * std::numbers::pi);
  cr->stroke();
  cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
  cr->arc(width / 2, height / 2, radius, angle, angle + std::numbers::pi / 2);
  cr->stroke();
  return true;
}

}  // namespace quill::app
