// The page's zoom, as a browser's window gives it: Ctrl+plus (or Ctrl+equal, or the keypad's
// plus), Ctrl+minus (or the keypad's minus) and Ctrl+0 that the page leaves unhandled, and
// Ctrl+wheel that it does not prevent, in zoom_steps.h's steps; the level kept for each site in
// the profile and taken up again whenever the view shows that site.
#pragma once

#include <gdk/gdk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/glib/handles.h"
#include "plugin/webkit/page_script.h"
#include "plugin/webkit/zoom_levels.h"

namespace quill::plugin::webkit {

enum class ZoomKey { None, In, Out, Reset };

// Control held, with or without Shift (which some layouts need for plus); any other modifier held
// (a lock aside) makes it another key.
ZoomKey zoomKeyOf(guint keyval, GdkModifierType state);

class PageZoom {
 public:
  PageZoom(WebKitWebView* view, WebKitUserContentManager* content, ZoomLevels& levels);
  PageZoom(const PageZoom&) = delete;
  PageZoom& operator=(const PageZoom&) = delete;

  // A key the page left unhandled: whether it was one of the zoom's.
  bool key(const GdkEventKey& event);

 private:
  void zoomTo(double level);
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

  WebKitWebView* view_;
  ZoomLevels& levels_;
  std::string site_;  // of the document shown
  // The engine scrolls on a Ctrl+wheel as on any other and never gives it back where it scrolled
  // something, so a script of ours sees whether the page prevented it, and prevents the scroll.
  PageScript wheel_;
  glib::SignalConnection loads_;
};

}  // namespace quill::plugin::webkit
