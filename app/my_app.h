#pragma once

#include <gtkmm/box.h>
#include <gtkmm/entrybuffer.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/async/future.h"
#include "webview/src/webview_controller.h"

namespace quill::app {

// The service's login page, loaded once the page scripts are set up. A build setting.
inline constexpr const char* kStartUrl = QUILL_START_URL;

class MyAppState;

// The root of the program's one screen. It has no fields; main uses one constant instance.
class MyApp {
 public:
  // Makes the screen's state as the screen is first placed: set up once (which starts the start-up
  // sequence), then described.
  std::unique_ptr<MyAppState> createState() const;
};

// The browser screen: "not init" until the view is ready and the page scripts are set up, then a
// spinner for ten seconds, then the web view filling the window. It is the overlay in which the
// page's tooltips are shown.
class MyAppState : public Gtk::Overlay {
 public:
  MyAppState();
  ~MyAppState() override;
  MyAppState(const MyAppState&) = delete;
  MyAppState& operator=(const MyAppState&) = delete;

  // Runs once, before the first build: starts initPlatformState without waiting for it.
  void initState();
  // The start-up sequence.
  async::Future<void> initPlatformState();
  // Describes the content area from the fields: the spinner while loading, else the web view
  // once the controller is initialised, else "not init". A web view kept in place keeps its state.
  void build();

  const std::string& pageTitle() const { return _pageTitle; }
  std::string addressText() const { return _addressController->get_text(); }

 private:
  enum class Content { None, Spinner, Surface, NotInit };

  // Changes fields, then describes the screen again.
  void setState(const std::function<void()>& change);
  void onTitleChanged(const std::string& title);
  void onUrlChanged(const std::string& url);
  void onPrint(const webview::JavascriptMessage& message);

  const std::shared_ptr<webview::WebViewController> _webController;
  // The text of the address field, which is switched off; it follows the page's address.
  const Glib::RefPtr<Gtk::EntryBuffer> _addressController;
  // The text of the title line, which is switched off.
  std::string _pageTitle;
  bool _loading = false;

  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<Gtk::Widget> content_;
  Content shown_ = Content::None;
  // Gone with the screen: the start-up sequence looks at it before it changes the screen.
  const std::shared_ptr<bool> attached_ = std::make_shared<bool>(true);
};

}  // namespace quill::app
