#pragma once

#include <gtkmm/overlay.h>
#include <gtkmm/widget.h>
#include <pangomm/fontdescription.h>
#include <pangomm/layout.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/async/loop.h"
#include "platform/geometry/geometry.h"

namespace quill::webview {

enum class TooltipStatus { prepare, shown, hide };

// "TooltipStatus.prepare", "TooltipStatus.shown", "TooltipStatus.hide".
std::string_view toString(TooltipStatus status);

// The box's top-left corner for a text of size `text` over a surface of size `surface`, anchored at
// the pointer position `anchor`: 15 px right of and below it, or pushed against the right or bottom
// edge where it does not fit there, never past the left or top edge.
geometry::Point placeTooltip(geometry::Point anchor, geometry::Size text, geometry::Size surface);

// Tooltip text laid out in `font` at most `maxWidth` wide and at most five lines high, with an
// ellipsis at the cut. `size` is the widest line of the text's own line breaks (maxWidth for a text
// that has to wrap) by the height of the lines shown, in whole pixels.
struct MeasuredText {
  Glib::RefPtr<Pango::Layout> layout;
  geometry::Size size;
};
MeasuredText measureTooltipText(const Glib::RefPtr<Pango::Context>& context,
                                const Pango::FontDescription& font, const std::string& text,
                                double maxWidth);

// The entry's widget reaches this far past the white box on each side, for the shadow.
inline constexpr int kTooltipShadowRoom = 3;

class TooltipEntry;

// The page's tooltip over the web view surface: shown 500 ms after a non-empty text, gone at an
// empty text, drawn into the nearest Gtk::Overlay that encloses the surface.
//
// Usage: WebviewTooltip tooltip(surfaceWidget); tooltip._position = pointer; showToolTip(text).
class WebviewTooltip {
 public:
  // Throws std::runtime_error when no Gtk::Overlay encloses `box`.
  explicit WebviewTooltip(Gtk::Widget& box);
  ~WebviewTooltip();
  WebviewTooltip(const WebviewTooltip&) = delete;
  WebviewTooltip& operator=(const WebviewTooltip&) = delete;

  void showToolTip(const std::string& text);

  TooltipStatus status() const { return _status; }
  // The widget of the tooltip shown now or last, or nullptr before the first.
  Gtk::Widget* entryWidget() const;

  // The pointer's last hover position in window coordinates; the surface writes it at every hover.
  // Every build of the entry places the box from it, so a build without a hover in between leaves
  // the box where it is.
  geometry::Point _position;

 private:
  friend class TooltipEntry;

  void _buildOverlayEntry(std::string text);
  bool placeEntry(Gtk::Widget* child, Gdk::Rectangle& allocation);

  Gtk::Overlay& _overlayState;
  std::unique_ptr<TooltipEntry> _entry;
  async::Timer _timer;
  TooltipStatus _status = TooltipStatus::hide;
  Gtk::Widget& _box;
  Pango::FontDescription textStyle;
  sigc::connection placement_;
};

}  // namespace quill::webview
