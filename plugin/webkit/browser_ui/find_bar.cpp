// The find bar is a pop-up window, as the download strip is: the window manager neither frames
// nor places it, and it never takes the focus from the program's window. Its keys come from that
// window (see KeyboardInput), through the bar's own window, so its entry's input method composes
// there as in any entry. The engine says how many matches there are, never which one is shown, so
// the bar counts the steps itself from the first match it was given, among as many as the engine
// counted for the search.
#include "plugin/webkit/browser_ui/find_bar.h"

#include <glibmm/ustring.h>

#include <algorithm>

#include "platform/text/translation.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

// Past this many the engine stops counting, and so does the bar.
constexpr guint kMaxMatches = 1000;
constexpr guint kOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

GtkWidget* iconButton(const char* icon, const char* name, GCallback clicked, gpointer bar) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  gtk_widget_set_focus_on_click(button, FALSE);
  gtk_widget_set_tooltip_text(button, name);
  atk_object_set_name(gtk_widget_get_accessible(button), name);
  g_signal_connect_swapped(button, "clicked", clicked, bar);
  return button;
}

bool isReturn(guint key) { return key == GDK_KEY_Return || key == GDK_KEY_KP_Enter; }

}  // namespace

FindBar::FindBar(WebKitWebView* view, GtkWindow* parent, std::function<void(GtkWindow*)> takeKeys)
    : view_(view),
      finder_(webkit_web_view_get_find_controller(view)),
      takeKeys_(std::move(takeKeys)),
      window_(gtk_window_new(GTK_WINDOW_POPUP)),
      entry_(gtk_search_entry_new()),
      count_(gtk_label_new(nullptr)),
      watch_(GTK_WIDGET(view), parent, [this] { place(); }) {
  gtk_widget_set_name(window_, "find-bar");
  gtk_window_set_title(GTK_WINDOW(window_), _("Find in page"));
  gtk_window_set_transient_for(GTK_WINDOW(window_), parent);
  gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_TOOLBAR);

  // The entry gives up what room the count and the buttons need, in either language, in a window
  // 400 pixels wide.
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 8);
  gtk_widget_set_hexpand(entry_, TRUE);
  AtkObject* entry = gtk_widget_get_accessible(entry_);
  atk_object_set_name(entry, _("Find in page"));
  gtk_label_set_ellipsize(GTK_LABEL(count_), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(count_), 24);
  // GTK 3 has no live region: the count is a status bar that describes the entry, and a screen
  // reader hears it change as the entry's description and the label's name.
  AtkObject* count = gtk_widget_get_accessible(count_);
  atk_object_set_role(count, ATK_ROLE_STATUSBAR);
  atk_object_add_relationship(entry, ATK_RELATION_DESCRIBED_BY, count);
  atk_object_add_relationship(count, ATK_RELATION_DESCRIPTION_FOR, entry);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  g_object_set(box, "margin", 4, nullptr);
  gtk_box_pack_start(GTK_BOX(box), entry_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), count_, FALSE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box),
                     iconButton("go-up-symbolic", _("Previous match"),
                                G_CALLBACK(+[](FindBar* b) { b->previous(); }), this),
                     FALSE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box),
                     iconButton("go-down-symbolic", _("Next match"),
                                G_CALLBACK(+[](FindBar* b) { b->next(); }), this),
                     FALSE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box),
                     iconButton("window-close-symbolic", _("Close the find bar"),
                                G_CALLBACK(+[](FindBar* b) { b->close(); }), this),
                     FALSE, TRUE, 0);
  GtkWidget* frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_OUT);
  gtk_container_add(GTK_CONTAINER(frame), box);
  gtk_container_add(GTK_CONTAINER(window_), frame);
  gtk_widget_show_all(frame);

  g_signal_connect(entry_, "changed", G_CALLBACK(onChanged), this);
  g_signal_connect(entry_, "key-press-event", G_CALLBACK(onKey), this);
  g_signal_connect(entry_, "preedit-changed", G_CALLBACK(onPreedit), this);
  // A click into the bar while the page has the keys gives them to the bar again.
  g_signal_connect(window_, "button-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, FindBar* b) {
                     if (b->open_) b->takeKeys_(GTK_WINDOW(b->window_));
                     return GDK_EVENT_PROPAGATE;
                   }),
                   this);
  found_ = {finder_, "found-text", G_CALLBACK(onFoundText), this};
  failed_ = {finder_, "failed-to-find-text", G_CALLBACK(onFailed), this};
}

FindBar::~FindBar() { gtk_widget_destroy(window_); }

void FindBar::open() {
  // The text of the last search stays, selected, but is looked for again only once the user asks:
  // opening the bar leaves the page's selection where it is.
  if (!open_) {
    open_ = true;
    searched_ = false;
    showCount("", false);
    place();
  }
  takeKeys_(GTK_WINDOW(window_));
  gtk_widget_grab_focus(entry_);
  gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
}

void FindBar::close() {
  if (!open_) return;
  open_ = false;
  asked_.clear();
  webkit_find_controller_search_finish(finder_);
  gtk_widget_hide(window_);
  takeKeys_(nullptr);
}

void FindBar::next() { step(Step::Next); }
void FindBar::previous() { step(Step::Previous); }

void FindBar::step(Step step) {
  if (!open_) return open();
  if (gtk_entry_get_text_length(GTK_ENTRY(entry_)) == 0) return;
  if (!searched_) return search();
  asked_.push_back(step);
  if (step == Step::Next)
    webkit_find_controller_search_next(finder_);
  else
    webkit_find_controller_search_previous(finder_);
}

void FindBar::search() {
  const char* text = gtk_entry_get_text(GTK_ENTRY(entry_));
  current_ = 0;
  searched_ = true;
  if (*text == '\0') {
    asked_.clear();
    webkit_find_controller_search_finish(finder_);
    showCount("", false);
    return;
  }
  asked_.push_back(Step::First);
  webkit_find_controller_search(finder_, text, kOptions, kMaxMatches);
}

void FindBar::found(guint count) {
  const Step step = asked_.empty() ? Step::First : asked_.front();
  if (!asked_.empty()) asked_.pop_front();
  // The engine counts the matches on a new search only: a step to the next or previous one says
  // it found one.
  if (step == Step::First) total_ = count;
  count = total_;
  if (count > kMaxMatches) {
    current_ = 0;
    // TRANSLATORS: %1 is always 1000.
    showCount(Glib::ustring::compose(_("More than %1 matches"), kMaxMatches), false);
    return;
  }
  switch (step) {
    case Step::First:
      current_ = 1;
      break;
    case Step::Next:
      current_ = current_ % count + 1;
      break;
    case Step::Previous:
      current_ = current_ <= 1 ? count : current_ - 1;
      break;
  }
  current_ = std::min(current_, count);
  // TRANSLATORS: where the match shown is among those found in the page: "2 of 5".
  showCount(Glib::ustring::compose(_("%1 of %2"), current_, count), false);
}

void FindBar::showCount(const std::string& text, bool failed) {
  gtk_label_set_text(GTK_LABEL(count_), text.c_str());
  atk_object_set_description(gtk_widget_get_accessible(entry_), text.c_str());
  GtkStyleContext* style = gtk_widget_get_style_context(entry_);
  if (failed)
    gtk_style_context_add_class(style, GTK_STYLE_CLASS_ERROR);
  else
    gtk_style_context_remove_class(style, GTK_STYLE_CLASS_ERROR);
}

// As wide as the view where the program's window shows it, over its bottom, while that window is
// on screen.
void FindBar::place() {
  const std::optional<GdkRectangle> shown = watch_.onScreen();
  if (!open_ || !shown) {
    gtk_widget_hide(window_);
    return;
  }
  int height = 0;
  gtk_widget_get_preferred_height_for_width(window_, shown->width, nullptr, &height);
  height = std::min(height, shown->height);
  gtk_window_resize(GTK_WINDOW(window_), shown->width, height);
  gtk_window_move(GTK_WINDOW(window_), shown->x, shown->y + shown->height - height);
  gtk_widget_show(window_);
}

void FindBar::onChanged(GtkEditable*, gpointer self) { static_cast<FindBar*>(self)->search(); }

gboolean FindBar::onKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  // A key the input method is composing with (Return to commit, Escape to cancel) is its own.
  if (bar->composing_) return GDK_EVENT_PROPAGATE;
  const auto mods = event->state & gtk_accelerator_get_default_mod_mask();
  const guint key = gdk_keyval_to_lower(event->keyval);
  const bool shift = mods == GDK_SHIFT_MASK, plain = mods == 0;
  const bool ctrl = mods == GDK_CONTROL_MASK,
             ctrlShift = mods == (GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  if (plain && key == GDK_KEY_Escape) {
    bar->close();
  } else if ((plain && (isReturn(key) || key == GDK_KEY_F3)) || (ctrl && key == GDK_KEY_g)) {
    bar->next();
  } else if ((shift && (isReturn(key) || key == GDK_KEY_F3)) || (ctrlShift && key == GDK_KEY_g)) {
    bar->previous();
  } else if (ctrl && key == GDK_KEY_f) {
    bar->open();
  } else {
    return GDK_EVENT_PROPAGATE;
  }
  return GDK_EVENT_STOP;
}

void FindBar::onPreedit(GtkEntry*, char* preedit, gpointer self) {
  static_cast<FindBar*>(self)->composing_ = preedit != nullptr && *preedit != '\0';
}

void FindBar::onFoundText(WebKitFindController*, guint count, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  if (bar->open_) bar->found(count);
}

void FindBar::onFailed(WebKitFindController*, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  if (!bar->open_) return;
  if (!bar->asked_.empty()) bar->asked_.pop_front();
  bar->current_ = 0;
  bar->showCount(_("No matches"), true);
}

}  // namespace quill::plugin::webkit::browser_ui
