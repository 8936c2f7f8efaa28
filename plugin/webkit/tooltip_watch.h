#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/glib/handles.h"

namespace quill::plugin::webkit {

// Reports the view's tooltip text when it changes ("" when it goes). The engine keeps the text to
// itself and hands it only to a GtkTooltip that queries the view; an off-screen view is never
// queried by GTK, so this asks with a GtkTooltip of its own and reads back the label.
class TooltipWatch {
 public:
  using Changed = std::function<void(const std::string& text)>;
  TooltipWatch(GtkWidget* view, Changed changed);
  TooltipWatch(const TooltipWatch&) = delete;
  TooltipWatch& operator=(const TooltipWatch&) = delete;
  ~TooltipWatch();

  // Asks again after the engine has had the chance to deliver what it sends with a new mouse
  // target; the tooltip text follows that message.
  void checkSoon();
  // The text that now applies, known without asking the engine ("" for none).
  void report(std::string text);

 private:
  static void onHasTooltip(GObject*, GParamSpec*, gpointer self);
  static void onMouseTarget(GtkWidget*, gpointer, guint, gpointer self);
  void check();
  std::string queryText();

  GtkWidget* view_;
  Changed changed_;
  glib::GObjectPtr<GtkTooltip> tooltip_;
  GtkWidget* tooltipWindow_ = nullptr;
  std::string shown_;
  guint idle_ = 0;
  glib::SignalConnection hasTooltip_, mouseTarget_;
};

}  // namespace quill::plugin::webkit
