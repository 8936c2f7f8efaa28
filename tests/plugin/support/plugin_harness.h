#pragma once

#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/channel/messenger.h"
#include "platform/channel/method_channel.h"
#include "platform/texture/texture_registry.h"

namespace quill::test {

// Runs the GLib main loop until `done` holds; throws after 20 s, naming what it waited for.
void waitUntil(const std::function<bool()>& done, const std::string& what);

// The real plug-in on the real engine, one per test program (it lives until the process ends),
// driven from the program's side of "quill_pane": a program window (shown, so it can take key
// events), the registry the frames go to, and every event the plug-in sent, answered with null.
class PluginHarness {
 public:
  PluginHarness();

  // Sends a call and waits for its reply; an error reply is thrown as PlatformException.
  channel::Value call(const std::string& method, channel::Value argument = {});
  // "code: message" of the error reply to a call that must fail.
  std::string callError(const std::string& method, channel::Value argument = {});

  // "init", then "setSize" to the program's window size at `scale`.
  void start(double scale = 1);
  // Loads a page and waits until it has finished loading.
  void load(const std::string& url);
  channel::Value eval(const std::string& script);
  // Waits until the script evaluates to true.
  void waitForScript(const std::string& script);
  // The same while the page may be gone or being replaced (a crash, a reload): an evaluation that
  // fails then counts as "not yet".
  void waitForPage(const std::string& script);

  // Events of one method, in the order they came.
  std::vector<channel::Value> events(const std::string& method) const;
  void clearEvents() { events_.clear(); }
  // Waits for an event of that method whose argument matches.
  channel::Value waitForEvent(const std::string& method,
                              const std::function<bool(const channel::Value&)>& matches,
                              const std::string& what);

  std::shared_ptr<texture::TextureSource> texture() const;
  Gtk::Window& window() { return window_; }
  std::int64_t textureId() const { return textureId_; }

 private:
  // gtkmm's wrappers need their types registered before the first widget.
  struct GtkmmReady {
    GtkmmReady();
  } gtkmm_;
  Gtk::Window window_;
  channel::Messenger messenger_;
  texture::TextureRegistry textures_;
  channel::MethodChannel app_;
  std::vector<channel::MethodCall> events_;
  std::int64_t textureId_ = 0;
};

// The texture's current frame painted as it is (no scaling) onto a black image one pixel larger
// than `logicalWidth` x `logicalHeight` at the frame's scale, so its extent shows too.
struct FrameImage {
  int width = 0, height = 0;  // of the image, in device pixels
  double scale = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[y * width + x] & 0xffffff; }
};
FrameImage readFrame(const texture::TextureSource& source, int logicalWidth, int logicalHeight);

}  // namespace quill::test
