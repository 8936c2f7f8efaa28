// The download strip on the real engine: downloads from the test's server, the strip's buttons
// pressed with real X clicks, and the desktop's handlers (the default applications, the file
// manager on the session bus) replaced by recording stand-ins in the test's own XDG folders and on
// its own session bus.
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/plugin/webkit/browser_ui/harness.h"
#include "tests/support/files.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_handler.h"

namespace quill::plugin::testing {
namespace {

using quill::testing::filesIn;
using quill::testing::LogCapture;
using quill::testing::readFile;

// The default application for text files and for folders, recording each file it is given.
struct RecordingApplication : quill::testing::RecordingHandler {
  RecordingApplication()
      : RecordingHandler("quill-test-opener", {"text/plain", "inode/directory"}, "%f") {}
};

// A file manager on the test's session bus, on a connection of its own: it records what it is
// asked to show.
class RecordingFileManager {
 public:
  RecordingFileManager() {
    GError* error = nullptr;
    bus_ = g_dbus_connection_new_for_address_sync(
        g_getenv("DBUS_SESSION_BUS_ADDRESS"),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (bus_ == nullptr) throw std::runtime_error(error->message);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
        "<arg type='as' name='uris' direction='in'/><arg type='s' name='startup' direction='in'/>"
        "</method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const char*, const char*, const char*, const char* method,
           GVariant* arguments, GDBusMethodInvocation* invocation, gpointer self) {
          GVariantIter* uris = nullptr;
          const char* uri = nullptr;
          g_variant_get(arguments, "(as&s)", &uris, nullptr);
          while (g_variant_iter_loop(uris, "&s", &uri))
            static_cast<RecordingFileManager*>(self)->shown.push_back(std::string(method) + " " +
                                                                      uri);
          g_variant_iter_free(uris);
          g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        nullptr,
        nullptr,
        {}};
    object_ =
        g_dbus_connection_register_object(bus_, "/org/freedesktop/FileManager1",
                                          node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    owner_ = g_bus_own_name_on_connection(
        bus_, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const char*, gpointer self) {
          static_cast<RecordingFileManager*>(self)->named_ = true;
        },
        nullptr, this, nullptr);
    if (!waitUntil([&] { return named_; })) throw std::runtime_error("no FileManager1 name");
  }
  ~RecordingFileManager() {
    g_bus_unown_name(owner_);
    g_dbus_connection_unregister_object(bus_, object_);
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }

  std::vector<std::string> shown;

 private:
  GDBusConnection* bus_;
  guint object_ = 0, owner_ = 0;
  bool named_ = false;
};

// GLib writes sizes with a no-break space before the unit ("262.1\u00a0kB"), but "10 bytes".
// What one row shows, as the user reads it: its name, then the progress bar's text while it runs
// or the status once it has ended, then the buttons on screen.
struct RowShown {
  std::string name, state;
  double fraction = 0;
  std::vector<std::string> buttons;
  bool operator==(const RowShown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RowShown& row) {
  out << "{" << row.name << " | " << row.state << " |";
  for (const auto& b : row.buttons) out << " [" << b << "]";
  return out << "}";
}

std::vector<GtkWidget*> rowsOf(GtkWindow* strip) {
  std::vector<GtkWidget*> rows;
  for (GtkWidget* box : findAll(GTK_WIDGET(strip), GTK_TYPE_BOX))
    if (std::string(gtk_widget_get_name(box)) == "download-row") rows.push_back(box);
  return rows;
}

RowShown shown(GtkWidget* row) {
  RowShown out;
  auto labels = findAll(row, GTK_TYPE_LABEL);
  for (GtkWidget* label : labels) {
    if (!gtk_widget_get_visible(label) || GTK_IS_BUTTON(gtk_widget_get_parent(label))) continue;
    (out.name.empty() ? out.name : out.state) = gtk_label_get_text(GTK_LABEL(label));
  }
  for (GtkWidget* bar : findAll(row, GTK_TYPE_PROGRESS_BAR))
    if (gtk_widget_get_visible(bar)) {
      out.state = gtk_progress_bar_get_text(GTK_PROGRESS_BAR(bar));
      out.fraction = gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar));
    }
  for (GtkWidget* button : findAll(row, GTK_TYPE_BUTTON))
    if (gtk_widget_get_visible(button) && gtk_widget_get_sensitive(button))
      out.buttons.push_back(gtk_button_get_label(GTK_BUTTON(button)));
  return out;
}

GtkWidget* buttonOf(GtkWidget* row, const std::string& label) {
  for (GtkWidget* button : findAll(row, GTK_TYPE_BUTTON))
    if (gtk_widget_get_visible(button) && label == gtk_button_get_label(GTK_BUTTON(button)))
      return button;
  ADD_FAILURE() << "no button " << label;
  return nullptr;
}

Response attachment(std::string body, const std::string& filename) {
  return Response(std::move(body), "text/plain")
      .header("Content-Disposition", "attachment; filename=\"" + filename + "\"");
}

// Each test downloads into a folder of its own, named for it, and leaves the strip empty.
class DownloadStrip : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { application_ = std::make_unique<RecordingApplication>(); }

  void SetUp() override {
    folder =
        testHome().root + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    testHome().setDownloadFolder(folder);
    std::remove(application_->opened.c_str());
  }
  void TearDown() override {
    dismissDownloadRows();
    EXPECT_EQ(windowsLeft(), "");
    testHome().setDownloadFolder(testHome().downloads);
  }

  // Starts the download of `response` at `path`; the strip once it shows it as its last row.
  GtkWidget* startDownload(const std::string& path, Response response) {
    world().server.serve(path, std::move(response));
    webkit_web_view_load_uri(world().view, world().server.url(path).c_str());
    GtkWindow* strip = waitForDownloadStrip();
    if (strip == nullptr) return nullptr;
    strip_ = strip;
    const std::size_t before = rowCount_;
    waitUntil([&] { return rowsOf(strip).size() > before; });
    auto rows = rowsOf(strip);
    rowCount_ = rows.size();
    return rows.empty() ? nullptr : rows.back();
  }

  // Waits until `row` shows `expected`; false, with what it shows, if it does not in time.
  bool waitForRow(GtkWidget* row, const RowShown& expected) {
    RowShown last;
    const bool met = waitUntil([&] {
      last = shown(row);
      last.fraction = expected.fraction;  // compared apart
      return last == expected;
    });
    if (!met) ADD_FAILURE() << "the row shows " << last << ", expected " << expected;
    return met;
  }

  // The strip's place on screen against the view's bottom on the program's window, once it is
  // laid out.
  std::string placement() {
    waitForFrame(GTK_WIDGET(strip_));
    int left = 0, top = 0, x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(world().parent)), &left, &top);
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(strip_)), &x, &y);
    const int width = gtk_widget_get_allocated_width(GTK_WIDGET(strip_));
    const int height = gtk_widget_get_allocated_height(GTK_WIDGET(strip_));
    return "left " + std::to_string(x - left) + " width " + std::to_string(width) + " bottom " +
           std::to_string(y + height - top);
  }

  // The strip is as wide as the view and its bottom on the view's, once the window system has
  // given it its new size.
  void expectOverTheViewsBottom() {
    std::string where;
    EXPECT_TRUE(waitUntil([&] { return (where = placement()) == "left 0 width 400 bottom 700"; }))
        << where;
  }

  std::string folder;
  GtkWindow* strip_ = nullptr;
  std::size_t rowCount_ = 0;
  static inline std::unique_ptr<RecordingApplication> application_;
};

TEST_F(DownloadStrip, ARowFollowsADownloadFromItsProgressToDoneAndGoesWhenDismissed) {
  const std::string body(256 * 1024, 'q');
  LogCapture log;
  GtkWidget* row = startDownload("/slow", attachment(body, "slow.txt").holdAfter(64 * 1024));
  ASSERT_NE(row, nullptr);
  waitForRow(row, {"slow.txt", "25 % of 262.1\u00a0kB", 0, {"Cancel"}});
  EXPECT_DOUBLE_EQ(shown(row).fraction, 0.25);
  EXPECT_EQ(log.warnings(), "");  // the progress text's percent sign is no placeholder
  // Over the bottom of the view, as wide as it is.
  expectOverTheViewsBottom();

  world().server.release("/slow");
  waitForRow(row, {"slow.txt", "Done, 262.1\u00a0kB", 0, {"Dismiss", "Open", "Show in folder"}});
  EXPECT_EQ(readFile(folder + "/slow.txt"), body);
  expectOverTheViewsBottom();

  EXPECT_TRUE(xClick(buttonOf(row, "Dismiss")));
  EXPECT_EQ(windowsLeft(), "");
}

TEST_F(DownloadStrip, OpenAndShowInFolderHandTheFileToTheDesktop) {
  GtkWidget* row = startDownload("/notes", attachment("some notes", "notes.txt"));
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(
      waitForRow(row, {"notes.txt", "Done, 10 bytes", 0, {"Dismiss", "Open", "Show in folder"}}));
  const std::string file = folder + "/notes.txt";

  EXPECT_TRUE(xClick(buttonOf(row, "Open")));
  EXPECT_TRUE(waitUntil([&] { return !application_->got().empty(); }));
  EXPECT_EQ(application_->got(), file + "\n");

  {
    RecordingFileManager fileManager;
    EXPECT_TRUE(xClick(buttonOf(row, "Show in folder")));
    EXPECT_TRUE(waitUntil([&] { return !fileManager.shown.empty(); }));
    EXPECT_EQ(fileManager.shown, std::vector<std::string>{"ShowItems file://" + file});
  }
  // No file manager on the bus: the folder goes to the default handler for folders.
  std::remove(application_->opened.c_str());
  EXPECT_TRUE(xClick(buttonOf(row, "Show in folder")));
  EXPECT_TRUE(waitUntil([&] { return !application_->got().empty(); }));
  EXPECT_EQ(application_->got(), folder + "\n");
  EXPECT_EQ(shown(row).state, "Done, 10 bytes");
}

TEST_F(DownloadStrip, CancelStopsTheDownloadAndLeavesNoFile) {
  GtkWidget* row = startDownload(
      "/cancelled", attachment(std::string(256 * 1024, 'c'), "big.txt").holdAfter(64 * 1024));
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(waitForRow(row, {"big.txt", "25 % of 262.1\u00a0kB", 0, {"Cancel"}}));
  EXPECT_FALSE(filesIn(folder).empty());  // what has arrived so far is on disk

  EXPECT_TRUE(xClick(buttonOf(row, "Cancel")));
  waitForRow(row, {"big.txt", "Cancelled", 0, {"Dismiss"}});
  EXPECT_EQ(filesIn(folder), std::set<std::string>{});
  EXPECT_TRUE(xClick(buttonOf(row, "Dismiss")));
}

TEST_F(DownloadStrip, AFolderThatCannotBeMadeShowsWhyAndLeavesNoFile) {
  const std::string blocked = folder + "-is-a-file";
  std::ofstream(blocked) << "x";
  testHome().setDownloadFolder(blocked + "/inside");
  GtkWidget* row = startDownload("/blocked", attachment("never", "blocked.txt"));
  ASSERT_NE(row, nullptr);
  waitForRow(row, {"blocked.txt",
                   "Failed: cannot create the folder " + blocked + "/inside: Not a directory",
                   0,
                   {"Dismiss"}});
  EXPECT_EQ(readFile(blocked), "x");
  EXPECT_TRUE(xClick(buttonOf(row, "Dismiss")));
}

TEST_F(DownloadStrip, StaysOverTheViewsBottomWhenTheWindowMovesAndHidesWithIt) {
  GtkWidget* first = startDownload("/one", attachment("1", "one.txt"));
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(
      waitForRow(first, {"one.txt", "Done, 1 byte", 0, {"Dismiss", "Open", "Show in folder"}}));
  GtkWidget* second = startDownload("/two", attachment("22", "two.txt"));
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(
      waitForRow(second, {"two.txt", "Done, 2 bytes", 0, {"Dismiss", "Open", "Show in folder"}}));
  // Two rows, the strip grown upwards from the view's bottom.
  expectOverTheViewsBottom();
  const int twoRows = gtk_widget_get_allocated_height(GTK_WIDGET(strip_));

  int x = 0, y = 0;
  gtk_window_get_position(world().parent, &x, &y);
  gtk_window_move(world().parent, x + 40, y + 30);
  EXPECT_TRUE(waitUntil([&] {
    int left = 0, top = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(world().parent)), &left, &top);
    return left == x + 40 && top == y + 30;
  }));
  expectOverTheViewsBottom();

  gtk_widget_hide(GTK_WIDGET(world().parent));
  EXPECT_TRUE(waitUntil([&] { return !gtk_widget_get_mapped(GTK_WIDGET(strip_)); }));
  gtk_widget_show(GTK_WIDGET(world().parent));
  EXPECT_EQ(waitForDownloadStrip(), strip_);

  EXPECT_TRUE(xClick(buttonOf(first, "Dismiss")));
  EXPECT_TRUE(waitUntil([&] { return rowsOf(strip_).size() == 1; }));
  EXPECT_TRUE(
      waitUntil([&] { return gtk_widget_get_allocated_height(GTK_WIDGET(strip_)) < twoRows; }));
  expectOverTheViewsBottom();
  EXPECT_EQ(shown(rowsOf(strip_).front()).name, "two.txt");
  gtk_window_move(world().parent, x, y);
}

// Run by small_disks.sh, which mounts a full file system and a read-only one.
TEST_F(DownloadStrip, ADiskThatIsFullOrReadOnlyShowsWhyAndLeavesNoFile) {
  const char* full = std::getenv("QUILL_TEST_FULL_DISK");
  const char* readOnly = std::getenv("QUILL_TEST_READ_ONLY_DISK");
  if (full == nullptr || readOnly == nullptr) GTEST_SKIP() << "needs small_disks.sh";
  struct Case {
    std::string folder, state;
  } cases[] = {
      {full, "Failed: Error writing to file: No space left on device"},
      {readOnly, std::string("Failed: Error opening file “") + readOnly +
                     "/large.txt”: Read-only file system"},
  };
  for (const Case& c : cases) {
    testHome().setDownloadFolder(c.folder);
    // Larger than the full disk's room.
    GtkWidget* row = startDownload("/large", attachment(std::string(1 << 20, 'l'), "large.txt"));
    ASSERT_NE(row, nullptr);
    waitForRow(row, {"large.txt", c.state, 0, {"Dismiss"}});
    EXPECT_EQ(filesIn(c.folder), std::set<std::string>{}) << c.folder;
    EXPECT_TRUE(xClick(buttonOf(row, "Dismiss")));
    EXPECT_EQ(windowsLeft(), "");
    rowCount_ = 0;
  }
}

}  // namespace
}  // namespace quill::plugin::testing
