/*
 * Shows a page's tooltip as a small box laid over the web view surface. A non-empty text arms a
 * timer while the status is hide; when the timer fires, an entry widget is created and put on the
 * overlay, and an empty text cancels the timer or takes the widget off again. Whenever the overlay
 * asks where the entry goes, the entry measures its text, picks a corner from the pointer position
 * and stores the measurement. Size requests and drawing read that stored result, so placement has
 * to run before them.
 */
#include "webview/src/webview_tooltip.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace quill::webview {
namespace {

constexpr std::chrono::milliseconds kShowDelay{500};
constexpr int kMaxLines = 5;
constexpr double kFontPixels = 14;
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 4;
constexpr int kShadowRoom = kTooltipShadowRoom;

constexpr const char* kCss =
    ".quill-tooltip {"
    "  background-color: #ffffff;"
    "  border-radius: 4px;"
    "  box-shadow: 0 0 2px rgba(0, 0, 0, 0.2);"
    "  transition: all 200ms;"
    "}";

// Rounds up so that a fraction of a pixel never clips the text: with 1024 Pango units to a pixel,
// 1025 units give 2.
int whole(int pangoUnits) {
  return static_cast<int>(std::ceil(static_cast<double>(pangoUnits) / PANGO_SCALE));
}

// The text up to the sixth line, with an ellipsis where it was cut: Pango's own line limit would
// drop whole paragraphs after the fifth line without one. When the ellipsis does not fit on the
// fifth line, Pango's height limit ellipsizes that line instead.
std::string cutAfterFifthLine(const std::string& text, int sixthLineStart) {
  // Pango's line start is a byte index, which is what substr counts in. Line breaks left at the
  // cut are stripped next, or the ellipsis would land on a line of its own.
  std::string shown = text.substr(0, sixthLineStart);
  while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
  return shown + "\u2026";
}

}  // namespace

std::string_view toString(TooltipStatus status) {
  switch (status) {
    case TooltipStatus::prepare:
      return "TooltipStatus.prepare";
    case TooltipStatus::shown:
      return "TooltipStatus.shown";
    case TooltipStatus::hide:
      return "TooltipStatus.hide";
  }
  return "TooltipStatus.unknown";
}

// The limits are the 15 px offset plus the margin kept at the edge, 10 below and 25 at the right,
// so the box does not jump when it starts being pushed back. On an 800 by 600 surface, a 100 by 20
// text anchored at (700, 590) goes to (675, 570), since 840 > 800 and 635 > 600. `text` excludes
// the box's padding, which takes up part of those margins.
geometry::Point placeTooltip(geometry::Point anchor, geometry::Size text, geometry::Size surface) {
  const double top = anchor.y + text.height + 25 > surface.height
                         ? std::max(0.0, surface.height - text.height - 10)
                         : anchor.y + 15;
  const double left = anchor.x + text.width + 40 > surface.width
                          ? std::max(0.0, surface.width - text.width - 25)
                          : anchor.x + 15;
  return {left, top};
}

MeasuredText measureTooltipText(const Glib::RefPtr<Pango::Context>& context,
                                const Pango::FontDescription& font, const std::string& text,
                                double maxWidth) {
  auto layout = Pango::Layout::create(context);
  layout->set_font_description(font);
  layout->set_text(text);
  // Measured before a width is set, so `natural` is the widest line without wrapping.
  int natural = 0, unused = 0;
  layout->get_size(natural, unused);

  // Pango takes a negative width as no limit at all, so a surface too narrow for the margin is
  // clamped to 0.
  const int limit = std::max(0, static_cast<int>(std::floor(maxWidth * PANGO_SCALE)));
  layout->set_width(limit);
  layout->set_wrap(Pango::WRAP_WORD_CHAR);
  if (layout->get_line_count() > kMaxLines) {
    layout->set_text(cutAfterFifthLine(text, layout->get_line(kMaxLines)->get_start_index()));
    auto iter = layout->get_iter();
    // Four steps lead from the first line to the fifth. If stripping blank lines left fewer,
    // next_line() stays on the last one, and the height limit falls there.
    for (int i = 1; i < kMaxLines; ++i) iter.next_line();
    Pango::Rectangle ink, logical;
    iter.get_line_extents(ink, logical);
    layout->set_height(logical.get_y() + logical.get_height());
    layout->set_ellipsize(Pango::ELLIPSIZE_END);
  }
  int height = 0;
  layout->get_size(unused, height);
  const double width = natural > limit ? std::max(0.0, maxWidth) : whole(natural);
  return {layout, {width, static_cast<double>(whole(height))}};
}

// One shown tooltip: a transparent backing that lets the pointer through, holding the white box
// with its text. The overlay asks it where it goes at every allocation; that is its build.
class TooltipEntry : public Gtk::Widget {
 public:
  TooltipEntry(WebviewTooltip& owner, std::string text) : owner_(owner), text_(std::move(text)) {
    set_has_window(false);
    auto css = Gtk::CssProvider::create();
    css->load_from_data(kCss);
    get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    get_style_context()->add_class("quill-tooltip");
  }

  // Places the box from the current pointer position and surface size; the allocation is in the
  // overlay's coordinates and includes the room for the shadow.
  Gdk::Rectangle build() {
    // The size is read afresh at each build, so a resized surface wraps and places the text anew.
    const geometry::Size surface{static_cast<double>(owner_._box.get_allocated_width()),
                                 static_cast<double>(owner_._box.get_allocated_height())};
    measured_ =
        measureTooltipText(get_pango_context(), owner_.textStyle, text_, surface.width - 16);
    const geometry::Point place = placeTooltip(owner_._position, measured_.size, surface);
    // The overlay's origin within its toplevel, subtracted below to turn window coordinates into
    // overlay ones. It stays 0 when the overlay is itself the toplevel.
    int overlayX = 0, overlayY = 0;
    if (auto* toplevel = owner_._overlayState.get_toplevel(); toplevel != &owner_._overlayState)
      owner_._overlayState.translate_coordinates(*toplevel, 0, 0, overlayX, overlayY);
    queue_draw();
    // For a place of (115, 115), an overlay at (0, 40) and a 100 by 20 text, this gives x 112, y
    // 72, width 122 and height 34.
    return Gdk::Rectangle(static_cast<int>(std::lround(place.x)) - overlayX - kShadowRoom,
                          static_cast<int>(std::lround(place.y)) - overlayY - kShadowRoom,
                          boxWidth() + 2 * kShadowRoom, boxHeight() + 2 * kShadowRoom);
  }

 protected:
  // Minimum and natural are equal, and both come from the last build(), so the request matches the
  // allocation.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    minimum = natural = boxWidth() + 2 * kShadowRoom;
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    minimum = natural = boxHeight() + 2 * kShadowRoom;
  }
  void get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_height_vfunc(minimum, natural);
  }
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_width_vfunc(minimum, natural);
  }

  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // There is no layout to draw until the first build().
    if (!measured_.layout) return false;
    get_style_context()->render_background(cr, kShadowRoom, kShadowRoom, boxWidth(), boxHeight());
    cr->set_source_rgb(0, 0, 0);
    cr->move_to(kShadowRoom + kPaddingX, kShadowRoom + kPaddingY);
    measured_.layout->show_in_cairo_context(cr);
    return true;
  }

 private:
  int boxWidth() const { return static_cast<int>(measured_.size.width) + 2 * kPaddingX; }
  int boxHeight() const { return static_cast<int>(measured_.size.height) + 2 * kPaddingY; }

  // The owner holds this entry in a unique_ptr, so the reference outlives it.
  WebviewTooltip& owner_;
  std::string text_;
  MeasuredText measured_;
};

namespace {

// The search starts at the parent, so `box` must already be inside its overlay when the tooltip is
// constructed; a later move to another overlay is not noticed.
Gtk::Overlay& enclosingOverlay(Gtk::Widget& box) {
  for (auto* w = box.get_parent(); w; w = w->get_parent())
    if (auto* overlay = dynamic_cast<Gtk::Overlay*>(w)) return *overlay;
  throw std::runtime_error(
      "No overlay encloses the web view surface, so its tooltip has nowhere to go");
}

Pango::FontDescription tooltipFont(Gtk::Widget& box) {
  auto font = box.get_pango_context()->get_font_description();
  // An absolute size is in device units rather than points, so the font resolution does not scale
  // it. The family and style stay those of the box.
  font.set_absolute_size(kFontPixels * PANGO_SCALE);
  return font;
}

}  // namespace

WebviewTooltip::WebviewTooltip(Gtk::Widget& box)
    : _overlayState(enclosingOverlay(box)), _box(box), textStyle(tooltipFont(box)) {
  // Connected ahead of the default handler (`false`), which would otherwise answer first and end
  // the emission.
  placement_ = _overlayState.signal_get_child_position().connect(
      sigc::mem_fun(*this, &WebviewTooltip::placeEntry), false);
}

// The signal slot and the timer callback both hold a bare `this`, so both are cut off before the
// members go.
WebviewTooltip::~WebviewTooltip() {
  placement_.disconnect();
  _timer.cancel();
}

Gtk::Widget* WebviewTooltip::entryWidget() const { return _entry.get(); }

void WebviewTooltip::showToolTip(const std::string& text) {
  if (text.empty()) {
    switch (_status) {
      case TooltipStatus::prepare:
        _timer.cancel();
        break;
      case TooltipStatus::shown:
        // The cast reaches Container::remove(Widget&), which Gtk::Bin's own remove() hides.
        // `_entry` keeps the widget until the next one replaces it.
        static_cast<Gtk::Container&>(_overlayState).remove(*_entry);
        break;
      case TooltipStatus::hide:
        break;
    }
    _status = TooltipStatus::hide;
    return;
  }
  // A text that arrives while one is pending or shown is dropped.
  if (_status == TooltipStatus::hide) {
    _status = TooltipStatus::prepare;
    _buildOverlayEntry(text);
  }
}

void WebviewTooltip::_buildOverlayEntry(std::string text) {
  // The text is moved into the callback because it has to last until the delay is over.
  _timer = async::Timer::start(kShowDelay, [this, text = std::move(text)] {
    // `_entry` is set before add_overlay() because placeEntry() recognises the child by it. An
    // earlier entry destroyed here has already left the overlay, since only status hide leads to a
    // new timer.
    _entry = std::make_unique<TooltipEntry>(*this, text);
    _entry->show();
    _overlayState.add_overlay(*_entry);
    // Presses, hovers and scrolls over the box still reach the page beneath it.
    _overlayState.set_overlay_pass_through(*_entry, true);
    // Set only once the widget is in the overlay, because an empty text in this state removes it
    // from there.
    _status = TooltipStatus::shown;
  });
}

bool WebviewTooltip::placeEntry(Gtk::Widget* child, Gdk::Rectangle& allocation) {
  // Returning false leaves the overlay's other children to its default placement.
  if (!_entry || child != _entry.get()) return false;
  // build() comes first because the size requests below report what it measured.
  allocation = _entry->build();
  int minimum = 0, natural = 0;
  // GTK wants the size asked for before it is given.
  _entry->get_preferred_width(minimum, natural);
  _entry->get_preferred_height(minimum, natural);
  return true;
}

}  // namespace quill::webview
