// A minimal window until the browser screen exists.
#include <gtkmm.h>

int main() {
  auto app = Gtk::Application::create("org.quill.Quill");
  Gtk::Window window;
  window.set_default_size(400, 700);
  Gtk::Label label("not init");
  window.add(label);
  window.show_all();
  return app->run(window);
}
