// A drag over the program window reaches the page under the pointer, wherever the window is on
// the screen: also when GDK has not yet heard of the window's place, as when a window manager
// placed it after the last configure event the program read.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "tests/plugin/support/plugin_harness.h"
#include "tests/plugin/webkit/x_frame.h"
#include "tests/support/page_server.h"
#include "tests/support/x_pointer.h"

namespace quill::test {
namespace {

// A drop area at 200,300 of the page; a drop anywhere else lands on the body.
constexpr const char* kPage = R"(<!doctype html>
<style>
  body { margin: 0; height: 100vh; }
  #area { position: absolute; left: 200px; top: 300px; width: 100px; height: 100px; }
</style>
<div id="area"></div>
<script>
  const name = (node) => node.id || node.nodeName;
  window.over = ''; window.dropped = null;
  document.addEventListener('dragover', (e) => { e.preventDefault(); window.over = name(e.target); });
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    window.dropped = {target: name(e.target), x: e.clientX, y: e.clientY,
                      text: e.dataTransfer.getData('text/plain')};
  });
</script>)";

constexpr const char* kText = "from another program";

// tests/e2e/dnd_peer.py as the drag's source, another program at the top left of the screen.
class DragSource {
 public:
  DragSource() {
    const char* argv[] = {"/usr/bin/python3", QUILL_DND_PEER, "source",
                          "text/plain",       kText,          nullptr};
    gint out = -1;
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT,
                                  nullptr, nullptr, &pid_, nullptr, &out, nullptr, &error))
      throw std::runtime_error(std::string("the drag source did not start: ") + error->message);
    // Kept open while it runs: it reports on it what it gives. Its first line says where its
    // window is, once it shows.
    out_ = g_io_channel_unix_new(out);
    g_io_channel_set_close_on_unref(out_, TRUE);
    g_io_channel_set_flags(out_, G_IO_FLAG_NONBLOCK, nullptr);
    char* line = nullptr;
    try {
      waitUntil(
          [&] {
            return g_io_channel_read_line(out_, &line, nullptr, nullptr, nullptr) !=
                   G_IO_STATUS_AGAIN;
          },
          "the drag source's window");
    } catch (...) {
      stop();
      throw;
    }
    const bool shown =
        line && std::sscanf(line, "ready %d %d %d %d", &x_, &y_, &width_, &height_) == 4;
    g_free(line);
    if (!shown) {
      stop();
      throw std::runtime_error("the drag source never showed its window");
    }
  }
  DragSource(const DragSource&) = delete;
  DragSource& operator=(const DragSource&) = delete;
  ~DragSource() { stop(); }

  // The middle of its window, on the screen.
  int middleX() const { return x_ + width_ / 2; }
  int middleY() const { return y_ + height_ / 2; }

 private:
  void stop() {
    kill(pid_, SIGTERM);
    g_spawn_close_pid(pid_);
    g_io_channel_unref(out_);
  }

  GPid pid_ = 0;
  GIOChannel* out_ = nullptr;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};

TEST(DragPlace, ADropLandsUnderThePointerWhenGdkHasNotHeardOfTheWindowsPlace) {
  PluginHarness h;
  h.start();
  testing::PageServer server;
  server.serve("/drop", testing::Response(kPage));
  h.load(server.url("/drop"));

  GdkWindow* program = h.window().get_window()->gobj();
  placeInFrame(program, 300, 200);
  gint knownX = 0, knownY = 0, trueX = 0, trueY = 0;
  gdk_window_get_position(program, &knownX, &knownY);
  gdk_window_get_origin(program, &trueX, &trueY);
  ASSERT_EQ(trueX, 300);
  ASSERT_EQ(trueY, 200);
  ASSERT_NE(knownX, trueX) << "GDK knows the window's place: nothing would be shown";

  DragSource source;
  // The root window's own coordinates are the screen's.
  testing::XPointer onScreen(GTK_WIDGET(h.window().gobj()));
  onScreen.moveTo(source.middleX() - trueX, source.middleY() - trueY);
  onScreen.press(1);
  for (int step = 1; step <= 4; ++step)
    onScreen.moveTo(source.middleX() - trueX + 6 * step, source.middleY() - trueY);
  // On to 250,350 of the window, the middle of the page's drop area. The engine takes the first
  // motion over the page as the drag's entry; only the next ones are the page's dragover.
  testing::XPointer onProgram(GTK_WIDGET(h.window().gobj()));
  for (int step = 0; step <= 8; ++step) onProgram.moveTo(240 + step, 340 + step);
  int wiggle = 0;
  waitUntil(
      [&] {
        onProgram.moveTo(250 + ++wiggle % 2, 350);
        return h.eval("window.over") == channel::Value{std::string("area")};
      },
      "the drag over the page's drop area");
  onProgram.release(1);
  h.waitForScript("window.dropped !== null");

  EXPECT_EQ(std::get<std::string>(h.eval("dropped.target")), "area");
  EXPECT_NEAR(std::get<std::int64_t>(h.eval("dropped.x")), 250, 1);
  EXPECT_EQ(std::get<std::int64_t>(h.eval("dropped.y")), 350);
  EXPECT_EQ(std::get<std::string>(h.eval("dropped.text")), kText);
}

}  // namespace
}  // namespace quill::test
