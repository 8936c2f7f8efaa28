/*
 * Finds the view's tooltip text by emitting the query GTK would make and reading the label that
 * the answer fills in. A change of has-tooltip checks at once, a new mouse target from an idle
 * callback. Both end in report(), which passes on only a text that differs from shown_.
 */
#include "plugin/webkit/tooltip_watch.h"

#include <algorithm>
#include <vector>

#include "platform/async/loop.h"

namespace quill::plugin::webkit {
namespace {

std::vector<GtkWidget*> toplevels() {
  std::vector<GtkWidget*> out;
  const glib::GListPtr list(gtk_window_list_toplevels());
  for (GList* l = list.get(); l; l = l->next) out.push_back(GTK_WIDGET(l->data));
  return out;
}

// Walks the children depth first and keeps the first label. gtk_container_forall() cannot be
// stopped, so the remaining calls return at once.
void findLabel(GtkWidget* widget, gpointer out) {
  auto* label = static_cast<GtkLabel**>(out);
  if (*label) return;
  if (GTK_IS_LABEL(widget)) {
    *label = GTK_LABEL(widget);
    return;
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), findLabel, out);
}

}  // namespace

TooltipWatch::TooltipWatch(GtkWidget* view, Changed changed)
    : view_(view),
      changed_(std::move(changed)),
      hasTooltip_(view_, "notify::has-tooltip", G_CALLBACK(onHasTooltip), this),
      mouseTarget_(view_, "mouse-target-changed", G_CALLBACK(onMouseTarget), this) {
  // The tooltip's window is not reachable through its API: it is the toplevel that appears when
  // the tooltip is made.
  const auto before = toplevels();
  tooltip_.reset(GTK_TOOLTIP(g_object_new(GTK_TYPE_TOOLTIP, nullptr)));
  for (GtkWidget* w : toplevels())
    if (std::find(before.begin(), before.end(), w) == before.end()) tooltipWindow_ = w;
}

TooltipWatch::~TooltipWatch() {
  // The idle source holds a bare pointer to this object.
  if (idle_) g_source_remove(idle_);
}

void TooltipWatch::onHasTooltip(GObject*, GParamSpec*, gpointer self) {
  static_cast<TooltipWatch*>(self)->check();
}

void TooltipWatch::onMouseTarget(GtkWidget*, gpointer, guint, gpointer self) {
  static_cast<TooltipWatch*>(self)->checkSoon();
}

void TooltipWatch::checkSoon() {
  // Requests made while a check is waiting share that one check.
  if (idle_) return;
  idle_ = g_idle_add(
      [](gpointer data) -> gboolean {
        auto* self = static_cast<TooltipWatch*>(data);
        // Cleared before the check, so that a new one can be scheduled from within it and the
        // destructor does not remove a finished source.
        self->idle_ = 0;
        async::runAsEvent([self] { self->check(); });
        return G_SOURCE_REMOVE;
      },
      this);
}

std::string TooltipWatch::queryText() {
  if (!gtk_widget_get_has_tooltip(view_) || !tooltipWindow_) return {};
  gboolean shown = FALSE;
  g_signal_emit_by_name(view_, "query-tooltip", 0, 0, FALSE, tooltip_.get(), &shown);
  if (!shown) return {};
  GtkLabel* label = nullptr;
  findLabel(tooltipWindow_, &label);
  return label ? gtk_label_get_text(label) : "";
}

void TooltipWatch::check() { report(queryText()); }

void TooltipWatch::report(std::string text) {
  if (text == shown_) return;
  // Stored before the callback, so a report() made from inside it compares with the new text.
  shown_ = std::move(text);
  changed_(shown_);
}

}  // namespace quill::plugin::webkit
