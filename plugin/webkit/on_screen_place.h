#pragma once

#include <gtk/gtk.h>

#include "platform/glib/handles.h"

namespace quill::plugin::webkit {

// Tells GDK that the off-screen window is shown on the program's window, where the program draws
// its frames. Whatever then asks where a point of the view is on the screen (an input method
// placing its candidate window at the caret, a pointer query) gets the place the user sees.
class OnScreenPlace {
 public:
  OnScreenPlace(GtkWidget* offscreen, GtkWidget* view, GtkWindow* program);
  OnScreenPlace(const OnScreenPlace&) = delete;
  OnScreenPlace& operator=(const OnScreenPlace&) = delete;
  ~OnScreenPlace();

 private:
  static void onProgramRealize(GtkWidget*, gpointer self);
  static void toProgram(GdkWindow*, double x, double y, double* px, double* py, gpointer self);
  static void fromProgram(GdkWindow*, double px, double py, double* x, double* y, gpointer self);
  void embed();

  GtkWidget* offscreen_;
  GtkWidget* view_;
  GtkWindow* program_;
  glib::SignalConnection programRealized_;
  glib::GObjectPtr<GdkWindow> embedded_;  // the off-screen window's, once it is embedded
  glib::SignalConnection toProgram_, fromProgram_;
};

}  // namespace quill::plugin::webkit
