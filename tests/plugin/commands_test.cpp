// The plug-in's commands on the real engine, driven through "quill_pane" from the program's side.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/protocol/messages.h"
#include "platform/protocol/quill_pane.h"
#include "plugin/webkit/offscreen_host.h"
#include "tests/plugin/support/plugin_harness.h"
#include "tests/plugin/support/test_pages.h"

namespace quill::test {
namespace {

namespace method = protocol::method;
namespace event = protocol::event;
using channel::List;
using channel::Map;
using channel::Value;

// The tests share one engine and one page server, so each inherits the page, cookies and events
// its predecessors left. A test that depends on a certain page therefore loads it first.
class PluginCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<TestPages>();
    harness_ = std::make_unique<PluginHarness>();
    // The refusal can be seen only before start, so it is caught here and kept for
    // CommandsBeforeInitAreRefused, which runs when the plug-in is already initialised.
    errorBeforeInit_ = harness_->callError(method::kLoadUrl, server_->url("/a.html"));
    harness_->start();
  }
  // The plug-in lives until the process ends, and so does the channel it answers on.
  static void TearDownTestSuite() { server_.reset(); }

  // Bound anew for each test object, which GoogleTest creates after SetUpTestSuite has filled both
  // pointers.
  PluginHarness& h = *harness_;
  TestPages& server = *server_;
  static inline std::unique_ptr<TestPages> server_;
  static inline std::unique_ptr<PluginHarness> harness_;
  static inline std::string errorBeforeInit_;
};

TEST_F(PluginCommands, CommandsBeforeInitAreRefused) {
  EXPECT_NE(errorBeforeInit_.find("init"), std::string::npos) << errorBeforeInit_;
}

TEST_F(PluginCommands, InitAgainAnswersTheSameTexture) {
  EXPECT_GT(h.textureId(), 0);
  EXPECT_EQ(h.call(method::kInit), Value{h.textureId()});
}

TEST_F(PluginCommands, LoadUrlAnswersOnceTheLoadHasStartedAndReportsAddressAndTitle) {
  // Events left from before this load could otherwise satisfy the waits below.
  h.clearEvents();
  const auto url = server.url("/a.html");
  EXPECT_EQ(h.call(method::kLoadUrl, url), Value{});
  h.waitForEvent(
      event::kTitleChanged, [](const Value& v) { return v == Value{"Page A"}; },
      "with the page's title");
  h.waitForEvent(
      event::kUrlChanged, [&](const Value& v) { return v == Value{url}; },
      "with the page's address");
}

TEST_F(PluginCommands, MalformedUrlsGetAnErrorReply) {
  // In turn: nothing, no scheme, no host, an empty host before a path, and a space inside the
  // host.
  for (const char* url : {"", "not a url", "http://", "https:///path", "http://exa mple.com/"})
    EXPECT_NE(h.callError(method::kLoadUrl, url).find("Malformed URL"), std::string::npos) << url;
}

// Connections are counted, and nothing is ever read or answered on them.
class ConnectionCounter {
 public:
  ConnectionCounter() : service_(g_socket_service_new()) {
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    // Port 0 lets the system pick a free port; the address handed back in `bound` holds the one it
    // picked, which url() needs.
    GSocketAddress* any = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* bound = nullptr;
    g_socket_listener_add_address(G_SOCKET_LISTENER(service_), any, G_SOCKET_TYPE_STREAM,
                                  G_SOCKET_PROTOCOL_TCP, nullptr, &bound, nullptr);
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
    g_object_unref(any);
    g_object_unref(loopback);
    // The service calls back with a bare pointer to this object, so the object must stay where it
    // is while the service runs. The destructor stops the service before it lets the connections
    // go.
    g_signal_connect(service_, "incoming", G_CALLBACK(onIncoming), this);
    g_socket_service_start(service_);
  }
  ~ConnectionCounter() {
    g_socket_service_stop(service_);
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    g_object_unref(service_);
    for (auto* c : connections_) g_object_unref(c);
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::size_t count() const { return connections_.size(); }

 private:
  // Runs from the main loop, so the count grows only while a test turns that loop. The extra
  // reference keeps the connection open after the signal ends, when the service drops its own;
  // TRUE ends the signal's emission.
  static gboolean onIncoming(GSocketService*, GSocketConnection* c, GObject*, gpointer self) {
    static_cast<ConnectionCounter*>(self)->connections_.push_back(
        G_SOCKET_CONNECTION(g_object_ref(c)));
    return TRUE;
  }
  GSocketService* service_;
  guint16 port_ = 0;
  std::vector<GSocketConnection*> connections_;
};

TEST_F(PluginCommands, PreconnectConnectsToTheServerAndLeavesThePageAsItWas) {
  const auto page = server.url("/a.html");
  h.load(page);
  ConnectionCounter later;
  EXPECT_EQ(h.call(method::kPreconnect, later.url("/later.html")), Value{});
  waitUntil([&] { return later.count() > 0; }, "a connection to the server of the address");
  // A preconnect done by navigating, or by leaving a link element in the page, would fail here.
  h.waitForScript("location.href === '" + page +
                  "' && document.querySelectorAll('link').length === 0");
  // rfind from position 0 can match only at the start, so a result of 0 means the error begins
  // with that code. The ftp and about addresses are well formed and still refused: valid syntax is
  // not enough.
  for (const char* url : {"", "not a url", "ftp://127.0.0.1/", "about:blank"})
    EXPECT_EQ(h.callError(method::kPreconnect, url).rfind("bad-url: ", 0), 0u) << url;
}

TEST_F(PluginCommands, ArgumentsOfTheWrongShapeGetAnErrorReply) {
  // The rows vary the container, the number of arguments, their types and their ranges. 0 and 33
  // are button numbers out of range, 1 << 40 does not fit in 32 bits, and 1.0 is refused as a
  // modifier because it is a double, though its value is whole.
  const struct {
    const char* method;
    Value argument;
  } cases[] = {
      {method::kLoadUrl, List{"http://127.0.0.1/"}},
      {method::kPreconnect, 1},
      {method::kSetSize, List{1.0, 400.0}},
      {method::kSetSize, List{0.0, 400.0, 700.0}},
      {method::kSetSize, List{1.0, -1.0, 700.0}},
      {method::kCursorMove, List{1}},
      {method::kCursorClickDown, List{"1", 2}},
      {method::kCursorClickDown, List{1, 2, 0}},
      {method::kCursorClickUp, List{1, 2, 33}},
      {method::kCursorClickUp, List{1, 2, 3, 4, 5}},
      {method::kSetScrollDelta, List{1, 2, 3, std::int64_t{1} << 40}},
      // Modifiers: only the keyboard's bits, no button, nothing else.
      {method::kCursorMove, List{1, 2, 1 << 8}},
      {method::kCursorMove, List{1, 2, -1}},
      {method::kCursorDragging, List{1, 2, 1 << 30}},
      {method::kCursorDragging, List{1, 2, 4, 4}},
      {method::kCursorClickDown, List{1, 2, 1, "4"}},
      {method::kCursorClickUp, List{1, 2, 1, std::int64_t{1} << 32}},
      {method::kSetScrollDelta, List{1, 2, 3, 4, 1 << 12}},
      {method::kSetScrollDelta, List{1, 2, 3, 4, 1.0}},
      {method::kSetClientFocus, List{1}},
      {method::kEvaluateJavascript, Value{"1"}},
      {method::kSetJavaScriptChannels, List{"Print", 3}},
      {method::kSendJavaScriptChannelCallBack, List{false, "r", "1"}},
      {method::kSetCookie, List{"127.0.0.1", "name"}},
  };
  for (const auto& c : cases) {
    const std::string error = h.callError(c.method, c.argument);
    // The whole prefix is compared, method name included, so a refusal for another reason or under
    // another name fails the row.
    EXPECT_EQ(error.rfind("bad-arguments: \"" + std::string(c.method) + "\": ", 0), 0u) << error;
  }
  EXPECT_EQ(h.callError("noSuchMethod").rfind("unknown-method: ", 0), 0u);
}

TEST_F(PluginCommands, BackForwardAndReload) {
  h.load(server.url("/a.html"));
  h.load(server.url("/b.html"));
  h.call(method::kGoBack);
  h.waitForScript("document.title === 'Page A'");
  h.call(method::kGoForward);
  h.waitForScript("document.title === 'Page B'");
  // The marker lives on the window object, which a reload replaces. readyState alone would prove
  // nothing, since the old page is complete as well.
  h.call(method::kExecuteJavaScript, List{"window.marker = 1"});
  h.call(method::kReload);
  h.waitForScript("document.readyState === 'complete' && window.marker === undefined");
}

TEST_F(PluginCommands, EvaluateAnswersWithTheResultAsAChannelValue) {
  h.load(server.url("/a.html"));
  // JavaScript has one ordinary number type, so the split is by value: 3 and 2 ** 53 come back as
  // integers, 2.5 as a double. null and undefined both become the empty value.
  const struct {
    const char* script;
    Value expected;
  } cases[] = {
      {"3", Value{3}},
      {"2.5", Value{2.5}},
      {"-0.5", Value{-0.5}},
      {"2 ** 53", Value{std::int64_t{1} << 53}},
      {"'é € ß'", Value{"é € ß"}},
      {"true", Value{true}},
      {"null", Value{}},
      {"undefined", Value{}},
      {"[1, 'a', [2.5]]", List{1, "a", List{2.5}}},
      {"({a: {b: 'c'}})", Map{{"a", Map{{"b", "c"}}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(h.eval(c.script), c.expected) << c.script;
}

TEST_F(PluginCommands, ScriptsThatFailGetAnErrorReplyWithTheirMessage) {
  h.load(server.url("/a.html"));
  EXPECT_NE(h.callError(method::kEvaluateJavascript, List{"throw new Error('boom')"}).find("boom"),
            std::string::npos);
  EXPECT_NE(
      h.callError(method::kExecuteJavaScript, List{"throw new TypeError('bang')"}).find("bang"),
      std::string::npos);
  // A script that does not parse; only the presence of an error is asserted, not its wording.
  EXPECT_FALSE(h.callError(method::kEvaluateJavascript, List{"((("}).empty());
}

TEST_F(PluginCommands, ExecutedScriptsStayForLaterEvaluations) {
  h.load(server.url("/a.html"));
  // The reply to execute is empty; the function it declares becomes a global of the page, which
  // the next evaluation finds.
  EXPECT_EQ(h.call(method::kExecuteJavaScript, List{"function abc(e){return 'abc:'+ e}"}), Value{});
  EXPECT_EQ(h.eval("abc('test')"), Value{"abc:test"});
}

// The reply nests maps: domain, then name, then the cookie's fields. A missing level, or a value
// that is no map, gives null. The result points into `all`, so `all` must outlive its use.
const Value* cookieIn(const Value& all, const std::string& domain, const std::string& name) {
  const auto* domains = all.getIf<Map>();
  const auto* byName = domains ? channel::find(*domains, domain) : nullptr;
  const auto* names = byName ? byName->getIf<Map>() : nullptr;
  return names ? channel::find(*names, name) : nullptr;
}

TEST_F(PluginCommands, CookiesAreSetVisitedAndDeleted) {
  h.load(server.url("/a.html"));
  h.call(method::kSetCookie, List{"127.0.0.1", "flavour", "mint"});
  const auto all = h.call(method::kVisitAllCookies);
  const auto* cookie = cookieIn(all, "127.0.0.1", "flavour");
  ASSERT_TRUE(cookie);
  const auto& fields = std::get<Map>(*cookie);
  EXPECT_EQ(*channel::find(fields, "value"), Value{"mint"});
  EXPECT_EQ(*channel::find(fields, "path"), Value{"/"});
  // The cookie was set without an expiry, so the field is there but empty.
  EXPECT_EQ(*channel::find(fields, "expires"), Value{});
  // The page's process learns of a change in the cookie store on its own, after the reply.
  h.waitForScript("document.cookie.includes('flavour=mint')");

  // A cookie the page sets, with an expiry, shows with it.
  h.call(method::kExecuteJavaScript, List{"document.cookie = 'page=set; max-age=3600'"});
  // The web process hands the page's cookie to the cookie store on its own, after the script.
  Value withPageCookie;
  // Points into withPageCookie, which is therefore declared outside the lambda too. Each try
  // replaces the reply, which invalidates the old pointer, and looks the cookie up again.
  const Value* pageCookie = nullptr;
  waitUntil(
      [&] {
        withPageCookie = h.call(method::kVisitAllCookies);
        pageCookie = cookieIn(withPageCookie, "127.0.0.1", "page");
        return pageCookie != nullptr;
      },
      "the page's cookie in the cookie store");
  EXPECT_TRUE(channel::find(std::get<Map>(*pageCookie), "expires")->is<std::int64_t>());
  // The engine's reply reads as the reply type, and that writes the same map back.
  const auto jar =
      protocol::CookieJar::fromValue(protocol::ArgumentReader("visitAllCookies", withPageCookie));
  EXPECT_EQ(jar.toValue(), withPageCookie);
  EXPECT_EQ(std::count_if(jar.cookies.begin(), jar.cookies.end(),
                          [](const protocol::Cookie& c) {
                            return c.domain == "127.0.0.1" && c.name == "page" && c.expires;
                          }),
            1);

  h.call(method::kDeleteCookie, List{"127.0.0.1", "flavour"});
  // The temporary reply lives until the end of the full expression, long enough for a pointer that
  // is only tested for null.
  EXPECT_FALSE(cookieIn(h.call(method::kVisitAllCookies), "127.0.0.1", "flavour"));
  h.waitForScript("!document.cookie.includes('flavour')");
  EXPECT_EQ(h.callError(method::kSetCookie, List{"", "x", "y"}),
            "bad-arguments: A cookie needs a domain and a name");
}

TEST_F(PluginCommands, OpenDevToolsShowsTheInspectorInItsOwnWindow) {
  // Counts mapped top-level windows, leaving out the program's own window, the off-screen hosts
  // and popups, so that a rise in the count points to the inspector.
  auto inspectorWindows = [&] {
    int shown = 0;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
      auto* w = GTK_WIDGET(l->data);
      if (w != GTK_WIDGET(h.window().gobj()) && GTK_IS_WINDOW(w) &&
          !quill::plugin::webkit::isOffscreenHost(w) &&
          gtk_window_get_window_type(GTK_WINDOW(w)) == GTK_WINDOW_TOPLEVEL &&
          gtk_widget_get_mapped(w))
        ++shown;
    }
    // Only the list is the caller's to free; the windows in it belong to GTK.
    g_list_free(all);
    return shown;
  };
  const int before = inspectorWindows();
  h.call(method::kOpenDevTools);
  waitUntil([&] { return inspectorWindows() > before; }, "the inspector's window");
}

}  // namespace
}  // namespace quill::test
