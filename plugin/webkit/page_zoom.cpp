#include "plugin/webkit/page_zoom.h"

#include <gtk/gtk.h>

#include <cmath>

#include "platform/log/log.h"
#include "plugin/webkit/site.h"
#include "plugin/webkit/zoom_steps.h"

namespace quill::plugin::webkit {
namespace {

constexpr const char* kWorld = "quill-zoom";
constexpr const char* kHandler = "quillZoomStep";

// A real Ctrl+wheel is taken once every listener of the page has had it: at its capture on the
// window (before any of the page's) a listener is added for its bubbling there, after all of
// the page's. One step per wheel notch (the engine gives 78 px for one) or per 50 px of a
// touchpad's small moves in one direction.
constexpr const char* kWatch = R"js((() => {
  let sum = 0;
  const after = e => {
    if (e.defaultPrevented) return;
    e.preventDefault();
    const delta = e.deltaMode === WheelEvent.DOM_DELTA_PIXEL ? e.deltaY : Math.sign(e.deltaY) * 50;
    if (Math.sign(delta) !== Math.sign(sum)) sum = 0;
    sum += delta;
    if (Math.abs(sum) < 50) return;
    window.webkit.messageHandlers.quillZoomStep.postMessage(JSON.stringify(sum < 0));
    sum = 0;
  };
  window.addEventListener('wheel', e => {
    if (!e.isTrusted || !e.ctrlKey || e.altKey || e.metaKey) return;
    window.removeEventListener('wheel', after);
    window.addEventListener('wheel', after, {passive: false, once: true});
  }, {capture: true, passive: false});
})();)js";

}  // namespace

ZoomKey zoomKeyOf(guint keyval, GdkModifierType state) {
  const auto mods = state & gtk_accelerator_get_default_mod_mask();
  if ((mods & ~GDK_SHIFT_MASK) != GDK_CONTROL_MASK) return ZoomKey::None;
  switch (keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      return ZoomKey::In;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
      return ZoomKey::Out;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
      return ZoomKey::Reset;
    default:
      return ZoomKey::None;
  }
}

PageZoom::PageZoom(WebKitWebView* view, WebKitUserContentManager* content, ZoomLevels& levels)
    : view_(view),
      levels_(levels),
      wheel_(content, kHandler, kWorld, kWatch,
             PageScript::Received<protocol::page::ZoomStep>(
                 [this](const protocol::page::ZoomStep& step, WebKitScriptMessageReply*) {
                   const double level = webkit_web_view_get_zoom_level(view_);
                   zoomTo(step.in ? zoomedIn(level) : zoomedOut(level));
                 })),
      loads_(view, "load-changed", G_CALLBACK(onLoadChanged), this) {}

bool PageZoom::key(const GdkEventKey& event) {
  const auto state = static_cast<GdkModifierType>(event.state);
  ZoomKey key = zoomKeyOf(event.keyval, state);
  // The same key with Shift the other way: Ctrl+0 where the layout's digits need Shift (French
  // AZERTY), Ctrl+= where "=" and "+" share a key.
  guint other = 0;
  if (key == ZoomKey::None &&
      gdk_keymap_translate_keyboard_state(
          gdk_keymap_get_for_display(gdk_display_get_default()), event.hardware_keycode,
          GdkModifierType(state ^ GDK_SHIFT_MASK), event.group, &other, nullptr, nullptr, nullptr))
    key = zoomKeyOf(other, state);
  const double level = webkit_web_view_get_zoom_level(view_);
  switch (key) {
    case ZoomKey::None:
      return false;
    case ZoomKey::In:
      zoomTo(zoomedIn(level));
      return true;
    case ZoomKey::Out:
      zoomTo(zoomedOut(level));
      return true;
    case ZoomKey::Reset:
      zoomTo(kDefaultZoom);
      return true;
  }
  return false;
}

void PageZoom::zoomTo(double level) {
  webkit_web_view_set_zoom_level(view_, level);
  levels_.remember(site_, level);
  log::debug("Zoom " + std::to_string(static_cast<int>(std::lround(level * 100))) + " %");
}

// At the commit the view shows the new document; its site's level applies from its first frame.
void PageZoom::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* self = static_cast<PageZoom*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  self->site_ = siteOf(uri ? uri : "");
  const double level = self->levels_.of(self->site_);
  if (webkit_web_view_get_zoom_level(view) != level) webkit_web_view_set_zoom_level(view, level);
}

}  // namespace quill::plugin::webkit
