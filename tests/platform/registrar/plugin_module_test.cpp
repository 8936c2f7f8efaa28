/*
 * Loads real plug-in modules into the test process and checks what callers on a channel get back
 * before and after the load. Calls go out from the program's side through the process-wide
 * messenger; a module's handler or the loader's own error answers them. Deliveries need the main
 * loop, so the tests turn it by hand. The order matters: calls made between construction and load
 * are held, and load settles them. The messenger outlives each test, so handlers are taken off it
 * afterwards.
 */
#include "platform/registrar/plugin_module.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/virtual_time.h"
#include "platform/channel/codec.h"
#include "platform/channel/errors.h"
#include "tests/support/wait.h"

namespace quill {
namespace {

using channel::Bytes;
using channel::Side;

class PluginModuleTest : public ::testing::Test {
 protected:
  PluginRegistrar registrar() {
    return {channel::Messenger::instance(), texture::TextureRegistry::instance(), window_};
  }
  // Sends `text` on "echo" from the program's side; its reply, as text, lands in replies_.
  void send(const std::string& text) {
    channel::Messenger::instance().send(Side::App, "echo", Bytes(text.begin(), text.end()),
                                        [this](std::optional<Bytes> reply) {
                                          // A missing reply gets a text of its own, so it cannot
                                          // pass for an empty one.
                                          replies_.push_back(reply ? decoded(*reply) : "no plugin");
                                        });
  }
  // A first byte of 1 makes decodeReply throw, and the exception turns into "code: message", such
  // as "no-plugin: Cannot load ...". Other bytes are taken as they are, because the echo module
  // answers with plain text outside the codec: "first" starts with 'f', not 1.
  static std::string decoded(const Bytes& reply) {
    if (!reply.empty() && reply[0] == 1) {  // an error reply
      try {
        channel::decodeReply(reply);
      } catch (const channel::PlatformException& e) {
        return e.code() + ": " + e.message().value_or("");
      }
    }
    return std::string(reply.begin(), reply.end());
  }
  // Runs every event that is ready, the deliveries of the calls sent so far among them.
  static void drain() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  void TearDown() override { channel::Messenger::instance().setHandler(Side::Plugin, "echo", {}); }

  Gtk::Window window_;
  std::vector<std::string> replies_;
};

TEST_F(PluginModuleTest, HeldCallsReachTheModuleInTheirOrderAheadOfLaterOnes) {
  PluginModule module(ECHO_MODULE, "echo", registrar());
  module.startOpening();
  send("first");
  send("second");
  // Delivers the first two calls while no handler is there, so they are held rather than merely
  // queued in the loop.
  drain();
  ASSERT_TRUE(replies_.empty()) << "answered before the module was loaded";
  send("third");  // still on its way when the module is loaded
  module.load();
  send("fourth");
  ASSERT_TRUE(testing::waitFor([&] { return replies_.size() == 4; }));
  EXPECT_EQ(replies_, (std::vector<std::string>{"first", "second", "third", "fourth"}));
}

TEST_F(PluginModuleTest, AModuleThatCannotBeLoadedAnswersEveryCallWithWhy) {
  struct Case {
    std::string path;
    std::string why;
  };
  // Each row fails one step later than the last: the file cannot be opened, it opens but lacks the
  // entry, the entry runs but leaves "echo" without a handler.
  const std::vector<Case> cases = {
      {"/nonexistent/libquill-none.so", "/nonexistent/libquill-none.so: cannot open"},
      {"libm.so.6", "it has no quill_register_plugin"},
      {SILENT_MODULE, "it registered no handler for echo"},
  };
  for (const auto& c : cases) {
    replies_.clear();
    PluginModule module(c.path, "echo", registrar());  // opened by load itself
    send("held");
    drain();
    ASSERT_TRUE(replies_.empty());
    module.load();
    send("later");
    ASSERT_TRUE(testing::waitFor([&] { return replies_.size() == 2; })) << c.path;
    for (const auto& reply : replies_) {
      EXPECT_NE(reply.find("no-plugin: Cannot load the plug-in module " + c.path),
                std::string::npos)
          << reply;
      EXPECT_NE(reply.find(c.why), std::string::npos) << reply;
    }
  }
}

TEST_F(PluginModuleTest, TheModuleFindsTheProgramsMessengerRegistryAndClock) {
  async::VirtualTime clock;  // the clock now in force, which the module must see too
  PluginModule module(PROBE_MODULE, "probe", registrar());
  module.load();
  std::optional<std::string> seen;
  channel::Messenger::instance().send(Side::App, "probe", {}, [&](std::optional<Bytes> reply) {
    seen = reply ? decoded(*reply) : "no plugin";
  });
  ASSERT_TRUE(testing::waitFor([&] { return seen.has_value(); }));
  // Three 64-bit addresses take at most 3 x 18 characters, two spaces and the closing zero, 57 in
  // all.
  char expected[80];
  std::snprintf(expected, sizeof expected, "%p %p %p",
                static_cast<void*>(&channel::Messenger::instance()),
                static_cast<void*>(&texture::TextureRegistry::instance()),
                static_cast<void*>(&clock));
  EXPECT_EQ(*seen, expected);
  // TearDown clears only "echo", so this handler is taken off here.
  channel::Messenger::instance().setHandler(Side::Plugin, "probe", {});
}

TEST(PluginModulePath, IsLibQuillBesideTheProgramsFolder) {
  const std::string path = pluginModulePath("libx.so");
  EXPECT_NE(path.find("/registrar/../lib/quill/libx.so"), std::string::npos) << path;
}

}  // namespace
}  // namespace quill
