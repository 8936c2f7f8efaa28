/*
 * Drives the plug-in inside the test process through its method channel, running the main loop
 * while it waits. Calls go out through app_ and block in waitUntil until their reply is there;
 * what the plug-in sends the other way gathers in events_, which the event helpers search. The
 * page helpers are built on call, so an error reply surfaces as an exception unless the helper
 * catches it. start comes before texture, since it stores the id that the lookup uses.
 */
#include "tests/plugin/support/plugin_harness.h"

#include <glib.h>
#include <gtkmm/main.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "platform/protocol/quill_pane.h"
#include "platform/registrar/plugin_registrar.h"
#include "plugin/webview_plugin.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

namespace quill::test {
namespace {

using channel::Value;
namespace method = protocol::method;

// WebKit needs writable data and cache folders, and the accessibility bridge only slows it down in
// tests. Set before main, so before GLib first reads them. A child run of the same test binary
// keeps its parent's folders.
struct TestEnvironment {
  TestEnvironment() {
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    if (!g_getenv("QUILL_TEST_HOME")) {
      created_ = std::make_unique<quill::testing::TempFolder>("quill-plugin-test");
      g_setenv("QUILL_TEST_HOME", created_->path().c_str(), TRUE);
    }
    // Copied into a string because a later g_setenv may invalidate what g_getenv returned.
    const std::string home = g_getenv("QUILL_TEST_HOME");
    g_setenv("XDG_DATA_HOME", (home + "/data").c_str(), TRUE);
    g_setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), TRUE);
  }
  std::unique_ptr<quill::testing::TempFolder>
      created_;  // the folders go with the run that made them
} environment;

}  // namespace

void waitUntil(const std::function<bool()>& done, const std::string& what) {
  if (!quill::testing::waitFor(done, std::chrono::seconds(20)))
    throw std::runtime_error("Timed out after 20 s waiting for " + what);
}

// gtkmm_ is declared before window_, so this runs before the window is built.
PluginHarness::GtkmmReady::GtkmmReady() { Gtk::Main::init_gtkmm_internals(); }

PluginHarness::PluginHarness() : app_(protocol::kChannel, channel::Side::App, messenger_) {
  window_.set_default_size(400, 700);
  window_.show_all();
  PluginRegistrar registrar{messenger_, textures_, window_};
  plugin::registerWebViewPlugin(registrar);
  app_.setMethodCallHandler([this](const channel::MethodCall& call) {
    events_.push_back(call);
    return async::Future<Value>::value(Value{});
  });
}

Value PluginHarness::call(const std::string& name, Value argument) {
  auto reply = app_.invokeMethod(name, std::move(argument));
  reply.then([](const auto&) {});  // its error is read below
  waitUntil([&] { return reply.isComplete(); }, "the reply to \"" + name + "\"");
  return reply.get();
}

// Only a PlatformException counts as the expected failure; a timeout passes through as it is. An
// error without a message gives "code: ".
std::string PluginHarness::callError(const std::string& name, Value argument) {
  try {
    call(name, std::move(argument));
  } catch (const channel::PlatformException& e) {
    return e.code() + ": " + e.message().value_or("");
  }
  throw std::runtime_error("\"" + name + "\" succeeded but should have failed");
}

// The reply to init must hold a 64-bit integer, or std::get throws. The 400 x 700 repeats the
// window's default size from the constructor, so the two change together.
void PluginHarness::start(double scale) {
  textureId_ = std::get<std::int64_t>(call(method::kInit));
  call(method::kSetSize, channel::List{scale, 400.0, 700.0});
}

void PluginHarness::load(const std::string& url) {
  // The page before is marked, so that a reload of the same address is not taken for loaded.
  call(method::kExecuteJavaScript, channel::List{"window.quillTestOldPage = true"});
  call(method::kLoadUrl, url);
  waitForScript("!window.quillTestOldPage && document.readyState === 'complete' && " +
                std::string("location.href === '") + url + "'");
}

Value PluginHarness::eval(const std::string& script) {
  return call(method::kEvaluateJavascript, channel::List{script});
}

void PluginHarness::waitForScript(const std::string& script) {
  // Only the boolean true ends the wait, not a truthy value such as 1. An evaluation that fails
  // throws out of the wait at once.
  waitUntil([&] { return eval(script) == Value{true}; }, "the page: " + script);
}

void PluginHarness::waitForPage(const std::string& script) {
  waitUntil(
      [&] {
        try {
          return eval(script) == Value{true};
        } catch (const std::exception&) {
          // This also swallows a timeout of the single evaluation inside the wait.
          return false;
        }
      },
      "the page: " + script);
}

std::vector<Value> PluginHarness::events(const std::string& name) const {
  std::vector<Value> out;
  for (const auto& e : events_)
    if (e.method == name) out.push_back(e.arguments);
  return out;
}

Value PluginHarness::waitForEvent(const std::string& name,
                                  const std::function<bool(const Value&)>& matches,
                                  const std::string& what) {
  Value found;
  waitUntil(
      [&] {
        // The search starts at the oldest event kept, so one that came before this call matches
        // too; clearEvents first when only a new one will do.
        for (const auto& e : events_)
          if (e.method == name && matches(e.arguments)) {
            found = e.arguments;
            return true;
          }
        return false;
      },
      "\"" + name + "\" " + what);
  return found;
}

std::shared_ptr<texture::TextureSource> PluginHarness::texture() const {
  return textures_.find(textureId_);
}

FrameImage readFrame(const texture::TextureSource& source, int logicalWidth, int logicalHeight) {
  const auto& frame = source.currentFrame();
  FrameImage out;
  // Without a surface the image stays empty, with width and scale 0, and has no pixel to read.
  if (!frame.surface) return out;
  out.scale = frame.scale;
  // The size is cut to whole pixels before the extra one is added: 400 x 700 at scale 1.5 gives
  // 601 x 1051.
  out.width = static_cast<int>(logicalWidth * frame.scale) + 1;
  out.height = static_cast<int>(logicalHeight * frame.scale) + 1;
  auto image =
      texture::adoptSurface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, out.width, out.height));
  cairo_t* cr = cairo_create(image.get());
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_set_source_surface(cr, frame.surface.get(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Cairo may still hold drawing back; the flush puts it into memory before the pixels are read
  // directly.
  cairo_surface_flush(image.get());
  const auto* data = cairo_image_surface_get_data(image.get());
  const int stride = cairo_image_surface_get_stride(image.get());
  // Rows in memory may be padded up to the stride. Copying only the width of each leaves pixels
  // packed, as the index y * width + x expects.
  for (int y = 0; y < out.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    out.pixels.insert(out.pixels.end(), row, row + out.width);
  }
  return out;
}

}  // namespace quill::test
