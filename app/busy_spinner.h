#pragma once

#include <gtkmm/spinner.h>

namespace quill::app {

// The spinner of the start-up: to assistive technologies an animation named "Loading" that is
// busy while it spins. It draws its own ring: the theme's spinner is an SVG icon, and drawing it
// would load the SVG renderer (some 6 MB) for these ten seconds and keep it for the program's life.
class BusySpinner : public Gtk::Spinner {
 public:
  BusySpinner();

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void followActive();

  guint tick_ = 0;
};

}  // namespace quill::app
