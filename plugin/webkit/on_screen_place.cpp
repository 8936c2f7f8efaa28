/*
 * Makes GDK treat the off-screen window as embedded in the program's window, and answers its
 * questions about coordinates in both directions. Embedding needs the GDK windows of both, so it
 * waits for the program's window to be realized when it is not yet.
 */
#include "plugin/webkit/on_screen_place.h"

#include "plugin/webkit/browser_ui/placement.h"

namespace quill::plugin::webkit {

OnScreenPlace::OnScreenPlace(GtkWidget* offscreen, GtkWidget* view, GtkWindow* program)
    : offscreen_(offscreen), view_(view), program_(program) {
  // The program's window may come after the view.
  if (gtk_widget_get_realized(GTK_WIDGET(program_)))
    embed();
  else
    programRealized_ = {program_, "realize", G_CALLBACK(onProgramRealize), this};
}

OnScreenPlace::~OnScreenPlace() {
  // The reference in embedded_ keeps the window there to be told, even if its widget has let go of
  // it.
  if (embedded_) gdk_offscreen_window_set_embedder(embedded_.get(), nullptr);
}

void OnScreenPlace::onProgramRealize(GtkWidget*, gpointer data) {
  auto* self = static_cast<OnScreenPlace*>(data);
  // Disconnects, so a later realize does not embed again.
  self->programRealized_ = {};
  self->embed();
}

void OnScreenPlace::embed() {
  GdkWindow* window = gtk_widget_get_window(offscreen_);
  if (!window) return;
  embedded_ = glib::retain(window);
  toProgram_ = {window, "to-embedder", G_CALLBACK(toProgram), this};
  fromProgram_ = {window, "from-embedder", G_CALLBACK(fromProgram), this};
  gdk_offscreen_window_set_embedder(window, gtk_widget_get_window(GTK_WIDGET(program_)));
}

void OnScreenPlace::toProgram(GdkWindow*, double x, double y, double* px, double* py,
                              gpointer data) {
  auto* self = static_cast<OnScreenPlace*>(data);
  // Worked out anew at each call, so a moved or resized view is followed. With m.x 100 and
  // m.scaleX 0.5, x 40 gives 120, and fromProgram() turns 120 back into 40.
  const auto m = browser_ui::viewOnParent(self->view_, self->program_);
  *px = m.x + x * m.scaleX;
  *py = m.y + y * m.scaleY;
}

void OnScreenPlace::fromProgram(GdkWindow*, double px, double py, double* x, double* y,
                                gpointer data) {
  auto* self = static_cast<OnScreenPlace*>(data);
  const auto m = browser_ui::viewOnParent(self->view_, self->program_);
  *x = (px - m.x) / m.scaleX;
  *y = (py - m.y) / m.scaleY;
}

}  // namespace quill::plugin::webkit
