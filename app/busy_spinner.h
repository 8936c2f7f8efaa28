#pragma once

#include <gtkmm/spinner.h>

namespace quill::app {

// The spinner of the start-up: to assistive technologies an animation named "Loading" that is
// busy while it spins.
class BusySpinner : public Gtk::Spinner {
 public:
  BusySpinner();
};

}  // namespace quill::app
