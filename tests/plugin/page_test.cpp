// What the page gets from the program and what it tells the program, on the real engine: pointer
// and keyboard input checked in the DOM, cursor, tooltip and console events, and script channels.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "platform/protocol/quill_pane.h"
#include "plugin/webkit/offscreen_host.h"
#include "tests/plugin/support/plugin_harness.h"
#include "tests/plugin/support/test_pages.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait.h"

namespace quill::test {
namespace {

namespace method = protocol::method;
namespace event = protocol::event;
using channel::List;
using channel::Map;
using channel::Value;

// A key press and release on the program's window, as GDK delivers them.
void typeKey(Gtk::Window& window, guint keyval, int state = 0) {
  GdkDisplay* display = gdk_display_get_default();
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* e = gdk_event_new(type);
    e->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
    e->key.time = GDK_CURRENT_TIME;
    e->key.state = static_cast<guint>(state);
    e->key.keyval = keyval;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys,
                                          &count)) {
      e->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
      e->key.group = static_cast<guint8>(keys[0].group);
      g_free(keys);
    }
    gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(e);
    gdk_event_free(e);
  }
}

void typeText(Gtk::Window& window, const std::string& text) {
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p))
    typeKey(window, gdk_unicode_to_keyval(g_utf8_get_char(p)));
}

class PluginPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<TestPages>();
    harness_ = std::make_unique<PluginHarness>();
    harness_->start();
    harness_->call(method::kSetJavaScriptChannels, List{"Print"});
  }
  static void TearDownTestSuite() { server_.reset(); }

  void point(const char* method, int x, int y) { h.call(method, List{x, y}); }
  void click(int x, int y) {
    point(method::kCursorClickDown, x, y);
    point(method::kCursorClickUp, x, y);
  }
  std::string log() { return std::get<std::string>(h.eval("log.join(' ')")); }

  PluginHarness& h = *harness_;
  TestPages& server = *server_;
  static inline std::unique_ptr<TestPages> server_;
  static inline std::unique_ptr<PluginHarness> harness_;
};

TEST_F(PluginPage, PressAndReleaseAreALeftClickAndTwoQuickPairsADoubleClick) {
  h.load(server.url("/input.html"));
  click(50, 150);
  h.waitForScript("log.some(e => e.startsWith('click'))");
  EXPECT_EQ(log(), "mousedown:1:50,150 mouseup:1:50,150 click:1:50,150");

  h.eval("log = []");
  click(200, 250);
  click(200, 250);
  waitUntil([&] { return log().find("dblclick") != std::string::npos; },
            "a double click, got " + log());
  EXPECT_EQ(log(),
            "mousedown:1:200,250 mouseup:1:200,250 click:1:200,250 "
            "mousedown:2:200,250 mouseup:2:200,250 click:2:200,250 dblclick:2:200,250");
}

TEST_F(PluginPage, HoverAndDragMoveThePointerWithAndWithoutTheButton) {
  h.load(server.url("/input.html"));
  point(method::kCursorMove, 60, 160);
  h.waitForScript("log.includes('mousemove:b0:60,160')");
  point(method::kCursorClickDown, 20, 110);
  point(method::kCursorDragging, 80, 180);
  h.waitForScript("log.includes('mousemove:b1:80,180')");
  point(method::kCursorClickUp, 80, 180);
  h.waitForScript("log.includes('mouseup:1:80,180')");
}

// Only a secondary press makes a context menu event and only a middle one an auxclick; neither
// clicks (a click would come before the auxclick).
TEST_F(PluginPage, OtherButtonsArriveByTheirNumberAndClickNothing) {
  h.load(server.url("/input.html"));
  const struct {
    int button;
    const char* event;
  } cases[] = {{3, "contextmenu:button2"}, {2, "auxclick:button1"}};
  for (const auto& c : cases) {
    h.eval("log = []");
    h.call(method::kCursorClickDown, List{30, 130, c.button});
    h.call(method::kCursorClickUp, List{30, 130, c.button});
    waitUntil([&] { return log().find(c.event) != std::string::npos; },
              std::string(c.event) + ", got " + log());
    const std::string logged = log();
    EXPECT_FALSE(logged.starts_with("click:") || logged.find(" click:") != std::string::npos)
        << logged;
  }
}

TEST_F(PluginPage, PositiveScrollDeltasScrollDown) {
  h.load(server.url("/input.html"));
  h.call(method::kSetScrollDelta, List{50, 150, 0, 120});
  h.waitForScript("window.scrollY > 0");
  h.call(method::kSetScrollDelta, List{50, 150, 0, -100000});
  h.waitForScript("window.scrollY === 0");
}

// The keyboard's modifiers in a pointer message are the state of the event the page gets. (The
// engine reads Caps Lock from the keyboard itself, and takes GDK's Meta, not Super, for the page's
// Meta key.)
TEST_F(PluginPage, PointerEventsCarryTheKeyboardModifiersHeld) {
  namespace modifier = protocol::modifier;
  h.load(server.url("/input.html"));
  const std::int64_t shift = modifier::kShift, control = modifier::kControl, alt = modifier::kMod1,
                     meta = modifier::kMeta;
  const struct {
    const char* method;
    List argument;
    const char* seen;
  } cases[] = {
      {method::kCursorMove, List{64, 162, meta}, "mousemove:M"},
      {method::kCursorMove, List{60, 160, shift}, "mousemove:S"},
      {method::kCursorClickDown, List{62, 160, 1, control}, "mousedown:C"},
      {method::kCursorDragging, List{70, 170, alt}, "mousemove:A"},
      {method::kCursorDragging, List{71, 170}, "mousemove:"},
      {method::kCursorClickUp, List{71, 170, 1, shift | control}, "mouseup:SC"},
      {method::kCursorClickDown, List{72, 170, 3, alt}, "mousedown:A"},
      {method::kCursorClickUp, List{72, 170, 3}, "mouseup:"},
      {method::kSetScrollDelta, List{60, 160, 0, 40, control}, "wheel:C"},
      {method::kSetScrollDelta, List{60, 160, 0, -40, shift | alt}, "wheel:SA"},
  };
  for (const auto& c : cases) {
    h.eval("mods = []");
    h.call(c.method, c.argument);
    const std::string seen = c.seen;
    waitUntil([&] { return h.eval("mods.includes('" + seen + "')") == Value{true}; },
              "the page's " + seen);
  }
}

TEST_F(PluginPage, AShiftClickExtendsTheSelection) {
  h.load(server.url("/input.html"));
  const int y = 360;  // the line of text
  click(11, y);
  h.call(method::kCursorClickDown, List{120, y, 1, std::int64_t{protocol::modifier::kShift}});
  h.call(method::kCursorClickUp, List{120, y, 1, std::int64_t{protocol::modifier::kShift}});
  auto selected = [&] { return std::get<std::string>(h.eval("String(getSelection())")); };
  waitUntil([&] { return selected().rfind("alpha bet", 0) == 0; },
            "the selection from the first click to the second, got \"" + selected() + "\"");
}

// The page sees undo and redo keys first, and an editor of its own keeps them; only what it leaves
// is the engine's undo and redo.
TEST_F(PluginPage, UndoAndRedoKeysReachThePageFirst) {
  h.load(server.url("/input.html"));
  h.call(method::kSetClientFocus, List{true});
  click(50, 325);
  h.waitForScript("document.activeElement.id === 'own'");
  auto value = [&] { return std::get<std::string>(h.eval("own.value")); };
  auto waitForValue = [&](const std::string& expected) {
    waitUntil([&] { return value() == expected; },
              "the field to read \"" + expected + "\", not \"" + value() + "\"");
  };
  typeText(h.window(), "abc");
  waitForValue("abc");
  typeKey(h.window(), GDK_KEY_z, GDK_CONTROL_MASK);
  waitForValue("");

  h.eval("ownUndo = true");
  typeKey(h.window(), GDK_KEY_Z, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  typeKey(h.window(), GDK_KEY_y, GDK_CONTROL_MASK);
  typeKey(h.window(), GDK_KEY_z, GDK_CONTROL_MASK);
  // Keys reach the page in order: by the time it has the next one, the engine has had each of
  // these and redone or undone nothing.
  typeText(h.window(), "d");
  waitForValue("d");
  EXPECT_EQ(h.eval("ownKeys.join(' ')"), Value{"shift+Z y z"});

  h.eval("ownUndo = false");
  typeKey(h.window(), GDK_KEY_z, GDK_CONTROL_MASK);
  waitForValue("");
  h.call(method::kSetClientFocus, List{false});
}

TEST_F(PluginPage, KeysReachThePageOnlyWhileItHasTheFocus) {
  h.load(server.url("/input.html"));
  int keysForTheWindow = 0;
  auto counter = h.window().signal_key_press_event().connect(
      [&](GdkEventKey*) {
        ++keysForTheWindow;
        return false;
      },
      true);
  h.call(method::kSetClientFocus, List{true});
  click(50, 25);
  h.waitForScript("document.activeElement.id === 'field'");
  EXPECT_EQ(h.eval("document.hasFocus()"), Value{true});
  auto value = [&] { return std::get<std::string>(h.eval("field.value")); };
  auto waitForValue = [&](const std::string& expected) {
    waitUntil([&] { return value() == expected; },
              "the field to read \"" + expected + "\", not \"" + value() + "\"");
  };

  typeText(h.window(), "héllo €ß");
  waitForValue("héllo €ß");
  typeKey(h.window(), GDK_KEY_BackSpace);
  waitForValue("héllo €");
  typeKey(h.window(), GDK_KEY_Left);
  typeText(h.window(), "X");
  waitForValue("héllo X€");
  typeKey(h.window(), GDK_KEY_a, GDK_CONTROL_MASK);
  typeKey(h.window(), GDK_KEY_x, GDK_CONTROL_MASK);
  waitForValue("");
  typeKey(h.window(), GDK_KEY_v, GDK_CONTROL_MASK);
  waitForValue("héllo X€");
  typeKey(h.window(), GDK_KEY_a, GDK_CONTROL_MASK);
  typeKey(h.window(), GDK_KEY_c, GDK_CONTROL_MASK);
  typeKey(h.window(), GDK_KEY_End);
  typeKey(h.window(), GDK_KEY_v, GDK_CONTROL_MASK);
  waitForValue("héllo X€héllo X€");
  typeKey(h.window(), GDK_KEY_z, GDK_CONTROL_MASK);
  waitForValue("héllo X€");
  typeKey(h.window(), GDK_KEY_Tab);
  h.waitForScript("document.activeElement.id === 'next'");
  EXPECT_EQ(keysForTheWindow, 0);

  h.call(method::kSetClientFocus, List{false});
  typeText(h.window(), "z");
  EXPECT_EQ(keysForTheWindow, 1);
  h.call(method::kSetClientFocus, List{true});
  h.call(method::kSetClientFocus, List{false});
  EXPECT_EQ(h.eval("next.value"), Value{""});
  counter.disconnect();
}

// What an input method asks to place its candidate window at the caret: where a point of the view
// is on the screen. It is where the program window shows the view.
TEST_F(PluginPage, TheViewIsWhereTheProgramWindowShowsIt) {
  GtkWidget* view = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l; l = l->next)
    if (quill::plugin::webkit::isOffscreenHost(l->data)) view = gtk_bin_get_child(GTK_BIN(l->data));
  g_list_free(toplevels);
  ASSERT_NE(view, nullptr);
  // Away from the screen's corner, where the two would agree by chance.
  h.window().move(200, 150);
  int left = 0, top = 0, x = 0, y = 0;
  waitUntil(
      [&] {
        h.window().get_window()->get_origin(left, top);
        return left == 200 && top == 150;
      },
      "the window to move");
  gdk_window_get_root_coords(gtk_widget_get_window(view), 30, 40, &x, &y);
  EXPECT_EQ(x, left + 30);
  EXPECT_EQ(y, top + 40);
}

TEST_F(PluginPage, CursorCodesFollowThePage) {
  h.load(server.url("/hover.html"));
  const struct {
    int y;
    int type;
  } cases[] = {{75, 2}, {125, 3}, {175, 1}, {225, 4}, {325, 0}, {275, 4}, {375, 0}};
  for (const auto& c : cases) {
    h.clearEvents();
    point(method::kCursorMove, 100, c.y);
    h.waitForEvent(
        event::kCursorChanged,
        [&](const Value& v) {
          return v == Value{Map{{"type", c.type}}};
        },
        "with type " + std::to_string(c.type) + " at y " + std::to_string(c.y));
  }
}

TEST_F(PluginPage, TooltipIsReportedAndClearedWithTheEmptyText) {
  h.load(server.url("/hover.html"));
  h.clearEvents();
  point(method::kCursorMove, 100, 25);
  h.waitForEvent(
      event::kTooltip,
      [](const Value& v) {
        return v == Value{Map{{"text", "Hello tip é"}}};
      },
      "with the title");
  point(method::kCursorMove, 100, 325);
  h.waitForEvent(
      event::kTooltip,
      [](const Value& v) {
        return v == Value{Map{{"text", ""}}};
      },
      "with the empty text");
}

TEST_F(PluginPage, ATitleChangedUnderAStillPointerIsTheNewTooltip) {
  h.load(server.url("/hover.html"));
  h.clearEvents();
  point(method::kCursorMove, 100, 25);
  h.waitForEvent(
      event::kTooltip,
      [](const Value& v) {
        return v == Value{Map{{"text", "Hello tip é"}}};
      },
      "with the title");
  for (const auto& [change, text] : {std::pair{"tip.title = 'Changed'", "Changed"},
                                     std::pair{"tip.removeAttribute('title')", ""}}) {
    h.eval(std::string(change) + "; 0");
    h.waitForEvent(
        event::kTooltip,
        [&](const Value& v) {
          return v == Value{Map{{"text", text}}};
        },
        std::string("after ") + change);
  }
  EXPECT_EQ(h.eval("typeof (window.webkit && window.webkit.messageHandlers.quillTitle)"),
            Value{"undefined"})
      << "the watch is out of the page's reach";
}

// A console event whose message holds `part`.
std::function<bool(const Value&)> messageHolds(const std::string& part) {
  return [part](const Value& v) {
    const auto* m = v.getIf<Map>();
    const auto* text = m ? channel::find(*m, "message") : nullptr;
    return text && text->is<std::string>() &&
           std::get<std::string>(*text).find(part) != std::string::npos;
  };
}

TEST_F(PluginPage, ConsoleMessagesCarryLevelSourceAndLine) {
  h.clearEvents();
  const auto url = server.url("/console.html");
  h.load(url);
  h.waitForEvent(
      event::kConsoleMessage,
      [&](const Value& v) {
        return v ==
               Value{
                   Map{{"message", "careful 42"}, {"level", "warn"}, {"source", url}, {"line", 5}}};
      },
      "from the page's script");
  h.waitForEvent(
      event::kConsoleMessage,
      [&](const Value& v) {
        return v == Value{Map{{"message", "{\"a\":1} [2] null"},
                              {"level", "info"},
                              {"source", url},
                              {"line", 6}}};
      },
      "from a function of the page");

  h.call(method::kExecuteJavaScript, List{"setTimeout(() => { throw new Error('late'); })"});
  h.waitForEvent(event::kConsoleMessage, messageHolds("late"), "for the uncaught error");
}

// A loop of messages crosses in batches: every one arrives, in order, and an uncaught error after
// them comes after them.
TEST_F(PluginPage, ConsoleMessagesInALoopAllArriveInOrder) {
  h.load(server.url("/console.html"));
  // The page's own messages first, so that none of them comes after the count starts.
  h.waitForEvent(event::kConsoleMessage, messageHolds("[2] null"), "from the page's script");
  h.clearEvents();
  constexpr int kCount = 2500;
  h.call(method::kExecuteJavaScript,
         List{"for (let i = 0; i < " + std::to_string(kCount) +
              "; ++i) console.log('n', i); setTimeout(() => { throw new Error('after'); })"});
  h.waitForEvent(event::kConsoleMessage, messageHolds("after"), "for the error after the loop");
  const auto logged = h.events(event::kConsoleMessage);
  ASSERT_EQ(logged.size(), kCount + 1u);
  for (int i = 0; i < kCount; ++i)
    ASSERT_EQ(*channel::find(std::get<Map>(logged[i]), "message"), Value{"n " + std::to_string(i)})
        << i;
}

// The console's handler is in the page's own world, so the page can post on it: what it posts in
// another shape than the hook's is refused, with a line in the log, and the hook goes on.
TEST_F(PluginPage, MessagesOfAnotherShapeOnTheConsoleHandlerAreLoggedAndDropped) {
  testing::LogCapture log;
  h.load(server.url("/console.html"));
  h.waitForEvent(event::kConsoleMessage, messageHolds("[2] null"), "from the page's script");
  h.clearEvents();
  struct Case {
    const char* posted;  // a script expression
    const char* why;
  };
  const Case cases[] = {
      {"42", "the message must be a JSON text, a string"},
      {"'not json'", "the message is not JSON text"},
      {"JSON.stringify({page: 1, messages: []})", "the entry \"page\" must be a string, not int"},
      {"JSON.stringify({page: 'p'})", "the entry \"messages\" is missing"},
      {"JSON.stringify({page: 'p', messages: [['x', 'shout', 'at']]})",
       "the entry \"messages\": message 0: item 1 is not a console level"},
      {"'['.repeat(100000)", "the message nests deeper than 8 levels"},
      {"JSON.stringify('x'.repeat(9 << 20))", "the message has 9437186 bytes, more than the"},
  };
  std::string posts = "window.refusals = []; const h = webkit.messageHandlers.quillConsole;";
  for (const auto& c : cases)
    posts += "h.postMessage(" + std::string(c.posted) +
             ").then(() => refusals.push('taken'), e => refusals.push(String(e)));";
  h.call(method::kExecuteJavaScript, List{posts});
  h.waitForScript("refusals.length === " + std::to_string(std::size(cases)));
  for (const auto& c : cases) {
    const std::string line =
        std::string("Dropped a message of a page script: \"quillConsole\": ") + c.why;
    EXPECT_NE(log.text().find(line), std::string::npos) << line << "\n" << log.text();
  }
  EXPECT_EQ(h.eval("refusals.filter(r => r.startsWith('Error: \"quillConsole\": ')).length"),
            Value{static_cast<std::int64_t>(std::size(cases))})
      << std::get<std::string>(h.eval("refusals.join('\\n')"));
  EXPECT_TRUE(h.events(event::kConsoleMessage).empty());

  h.call(method::kExecuteJavaScript, List{"console.log('still', 'heard')"});
  h.waitForEvent(event::kConsoleMessage, messageHolds("still heard"), "after the refusals");
}

class PluginChannels : public PluginPage {
 protected:
  // Posts from the frame `frame` (a script expression for its window) and returns the message.
  Map post(const std::string& frame, const std::string& text) {
    h.clearEvents();
    h.call(method::kExecuteJavaScript,
           List{"window.outcome = null; " + frame + ".Print.postMessage('" + text +
                "').then(v => outcome = {ok: v}, e => outcome = {err: e})"});
    return std::get<Map>(h.waitForEvent(
        event::kJavascriptChannelMessage,
        [&](const Value& v) {
          const auto* m = v.getIf<Map>();
          return m && channel::find(*m, "message") && *channel::find(*m, "message") == Value{text};
        },
        "for \"" + text + "\""));
  }
  static std::string field(const Map& m, const char* key) {
    return std::get<std::string>(*channel::find(m, key));
  }
  void answer(bool error, const std::string& result, const Map& m,
              const std::string& frameId = {}) {
    h.call(method::kSendJavaScriptChannelCallBack,
           List{error, result, field(m, "callbackId"),
                frameId.empty() ? field(m, "frameId") : frameId});
  }
};

TEST_F(PluginChannels, APostResolvesOrRejectsWithTheAnswer) {
  h.load(server.url("/channels.html"));
  h.waitForScript("frames[0].document.readyState === 'complete'");
  EXPECT_EQ(h.eval("typeof Print.postMessage"), Value{"function"});
  EXPECT_EQ(h.eval("typeof frames[0].Print.postMessage"), Value{"function"});
  EXPECT_EQ(h.eval("typeof window.Other"), Value{"undefined"});

  const auto first = post("window", "hi");
  EXPECT_EQ(field(first, "channel"), "Print");
  answer(false, "{'code':'200','message':'print succeed!'}", first);
  h.waitForScript("outcome && outcome.ok === \"{'code':'200','message':'print succeed!'}\"");

  const auto second = post("window", "again");
  EXPECT_NE(field(second, "callbackId"), field(first, "callbackId"));
  EXPECT_EQ(field(second, "frameId"), field(first, "frameId"));
  answer(true, "nope", second);
  h.waitForScript("outcome && outcome.err === 'nope'");

  // The child frame posts with its own frame id, and its answer settles its own promise.
  const auto child = post("frames[0]", "from child");
  EXPECT_NE(field(child, "frameId"), field(first, "frameId"));
  answer(false, "to the wrong frame", child, field(first, "frameId"));  // ignored
  answer(false, "to child", child);
  h.waitForScript("outcome && outcome.ok === 'to child'");

  // Answers that match nothing pending are ignored, and a post still waiting keeps waiting: one
  // already answered, and an unknown one.
  const auto waiting = post("window", "still waiting");
  answer(true, "late", child);
  h.call(method::kSendJavaScriptChannelCallBack, List{false, "x", "no-such-id", "no-frame"});
  EXPECT_EQ(h.eval("outcome"), Value{}) << "the waiting post is not settled by either";
  answer(false, "in time", waiting);
  h.waitForScript("outcome && outcome.ok === 'in time'");
}

// A post of another shape reaching the relay (the page can dispatch the relay's event itself) is
// refused with a line in the log and reaches nothing.
TEST_F(PluginChannels, APostOfAnotherShapeIsLoggedAndDropped) {
  testing::LogCapture log;
  h.load(server.url("/channels.html"));
  h.waitForScript("typeof Print.postMessage === 'function'");
  h.clearEvents();
  h.call(method::kExecuteJavaScript,
         List{"document.dispatchEvent(new CustomEvent('quill-script-channel-post', {detail: "
              "JSON.stringify({id: 1, channel: 5, message: 'm', frameId: 'f'})}))"});
  const std::string line =
      "Dropped a message of a page script: \"quillScriptChannels\": the entry \"channel\" must be "
      "a "
      "string, not int";
  EXPECT_TRUE(testing::waitFor([&] { return log.text().find(line) != std::string::npos; }))
      << log.text();
  const auto own = post("window", "well formed");
  EXPECT_EQ(field(own, "channel"), "Print");
  EXPECT_EQ(h.events(event::kJavascriptChannelMessage).size(), 1u);
}

// Posts from a document of another site than the service's (whose address was the last loaded)
// are refused, with a line in the log, and never reach the program: a cross-site frame inside the
// service's page, and a page that a redirect led to.
TEST_F(PluginChannels, PostsFromAnotherSiteAreRefusedAndNeverReachTheProgram) {
  testing::LogCapture log;
  // Another site on the same server: "localhost" is not the site of 127.0.0.1.
  auto elsewhere = [&](const std::string& path) {
    auto url = server.url(path);
    return url.replace(url.find("127.0.0.1"), 9, "localhost");
  };
  const std::string poster =
      "<script>Print.postMessage('from elsewhere').then(r => report('answered: ' + r),"
      " e => report('refused: ' + e));</script>";
  server.serve("/framed-poster.html",
               testing::Response(
                   "<script>const report = t => parent.postMessage(t, '*');</script>" + poster));
  server.serve("/with-foreign-frame.html",
               testing::Response("<script>addEventListener('message', e => window.outcome = e.data)"
                                 "</script><iframe src='" +
                                 elsewhere("/framed-poster.html") + "'></iframe>"));
  server.serve(
      "/poster.html",
      testing::Response("<script>const report = t => window.outcome = t;</script>" + poster));
  testing::Response away;
  away.status = 302;
  away.header("Location", elsewhere("/poster.html"));
  server.serve("/away", away);

  h.clearEvents();
  h.load(server.url("/with-foreign-frame.html"));
  h.waitForScript("typeof outcome === 'string'");
  EXPECT_EQ(h.eval("outcome"),
            Value{"refused: Error: Only the service's own pages may post on script channels"});
  // The service's own page still posts.
  const auto own = post("window", "from the service");
  EXPECT_EQ(field(own, "message"), "from the service");

  h.clearEvents();
  h.call(method::kLoadUrl, server.url("/away"));
  h.waitForScript("location.href === '" + elsewhere("/poster.html") +
                  "' && typeof outcome === 'string'");
  EXPECT_EQ(h.eval("outcome"),
            Value{"refused: Error: Only the service's own pages may post on script channels"});

  h.call(method::kExecuteJavaScript, List{"0"});  // anything posted has arrived by its answer
  EXPECT_TRUE(h.events(event::kJavascriptChannelMessage).empty());
  std::string origin = elsewhere("/");
  origin.pop_back();
  const std::string refused = "Refused a post on the script channel Print from " + origin + ":";
  int lines = 0;
  for (auto at = log.text().find(refused); at != std::string::npos;
       at = log.text().find(refused, at + 1))
    ++lines;
  EXPECT_EQ(lines, 2) << log.text();
}

}  // namespace
}  // namespace quill::test
