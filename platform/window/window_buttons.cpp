/*
 * Builds a row of a drag strip and three buttons and ties it to one window. Clicks and strip
 * presses only ask the window to change; the maximise button's icon and name follow the
 * window-state event instead, so they stay right when the window manager changes the state itself.
 * The window is held by reference and must outlive the bar.
 */
#include "platform/window/window_buttons.h"

#include <gtkmm/cssprovider.h>

#include "platform/text/translation.h"

namespace quill::window {
namespace {

constexpr int kStripWidth = 64;
constexpr int kButtonSize = 22;

// In the theme's own colours, so the buttons are light on a light theme and dark on a dark one,
// and follow a change of either at once.
const char* kCss = R"(
.quill-window-buttons { margin: 4px; }
.quill-drag-strip { background-color: alpha(@theme_fg_color, 0.08); border-radius: 4px; }
.quill-window-button {
  min-width: 16px; min-height: 16px; padding: 2px; margin-left: 2px;
  border-radius: 4px; border: none; box-shadow: none;
  background-image: none; background-color: alpha(@theme_base_color, 0.75);
}
.quill-window-button:hover { background-color: alpha(mix(@theme_base_color, @theme_fg_color, 0.15), 0.95); }
.quill-window-button.close:hover { background-color: rgba(224, 27, 36, 0.9); color: white; }
)";

void addCss(Gtk::Widget& widget, const char* cssClass) {
  // Parsed once, at the first call, and shared afterwards. It is still added to each widget,
  // because a provider on one style context does not reach the widget's children.
  static const auto provider = [] {
    auto p = Gtk::CssProvider::create();
    p->load_from_data(kCss);
    return p;
  }();
  auto style = widget.get_style_context();
  style->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  style->add_class(cssClass);
}

// An icon button says what it does in its tooltip, and by the same word to assistive technologies,
// which would otherwise find a button without a name.
void nameButton(Gtk::Button& button, const char* iconName, const char* name) {
  button.set_image_from_icon_name(iconName, Gtk::ICON_SIZE_MENU);
  button.set_tooltip_text(name);
  atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(button.gobj())), name);
}

void setUpButton(Gtk::Button& button, const char* iconName, const char* name) {
  nameButton(button, iconName, name);
  button.set_relief(Gtk::RELIEF_NONE);
  // A click leaves the keyboard focus where it was, and Tab passes over the button.
  button.set_can_focus(false);
  button.set_size_request(kButtonSize, kButtonSize);
  addCss(button, "quill-window-button");
}

}  // namespace

WindowButtonsBar::WindowButtonsBar(Gtk::Window& window)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL), window_(window) {
  set_halign(Gtk::ALIGN_END);
  set_valign(Gtk::ALIGN_START);
  addCss(*this, "quill-window-buttons");

  dragStrip_.set_size_request(kStripWidth, kButtonSize);
  // With a window of its own the event box can paint the strip's background.
  dragStrip_.set_visible_window(true);
  dragStrip_.add_events(Gdk::BUTTON_PRESS_MASK);
  dragStrip_.signal_button_press_event().connect(
      sigc::mem_fun(*this, &WindowButtonsBar::onStripPressed));
  addCss(dragStrip_, "quill-drag-strip");

  setUpButton(minimise_, "window-minimize-symbolic", _("Minimise"));
  setUpButton(maximise_, "window-maximize-symbolic", _("Maximise"));
  setUpButton(close_, "window-close-symbolic", _("Close"));
  // Comes on top of the shared class, so the more specific .close:hover rule wins and turns this
  // button red.
  close_.get_style_context()->add_class("close");

  minimise_.signal_clicked().connect([this] { window_.iconify(); });
  maximise_.signal_clicked().connect(sigc::mem_fun(*this, &WindowButtonsBar::toggleMaximised));
  // Goes through the window's delete event, as a window manager's close button does, so a handler
  // of that event can still refuse.
  close_.signal_clicked().connect([this] { window_.close(); });
  window_.signal_window_state_event().connect(
      sigc::mem_fun(*this, &WindowButtonsBar::onStateChanged));

  pack_start(dragStrip_, Gtk::PACK_SHRINK);
  pack_start(minimise_, Gtk::PACK_SHRINK);
  pack_start(maximise_, Gtk::PACK_SHRINK);
  pack_start(close_, Gtk::PACK_SHRINK);
  show_all_children();
}

bool WindowButtonsBar::onStripPressed(GdkEventButton* event) {
  if (event->button != GDK_BUTTON_PRIMARY) return false;
  // GDK delivers the second press of a double click first as a plain press and then as
  // GDK_2BUTTON_PRESS, so the plain type asks for a move and the double one toggles.
  if (event->type == GDK_2BUTTON_PRESS) {
    toggleMaximised();
  } else if (event->type == GDK_BUTTON_PRESS) {
    // From here the window manager carries out the move; it works in root coordinates, not the
    // strip's own.
    window_.begin_move_drag(static_cast<int>(event->button), static_cast<int>(event->x_root),
                            static_cast<int>(event->y_root), event->time);
  }
  return true;
}

bool WindowButtonsBar::onStateChanged(GdkEventWindowState* event) {
  // Tests the new state, not what changed: an event about another flag just sets the same icon and
  // name again.
  const bool maximised = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
  if (maximised)
    nameButton(maximise_, "window-restore-symbolic", _("Restore"));
  else
    nameButton(maximise_, "window-maximize-symbolic", _("Maximise"));
  // False lets the other handlers of this event run too.
  return false;
}

void WindowButtonsBar::toggleMaximised() {
  if (window_.is_maximized())
    window_.unmaximize();
  else
    window_.maximize();
}

}  // namespace quill::window
