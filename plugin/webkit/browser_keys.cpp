/*
 * Turns key presses into browser commands and carries out the editing and reload ones.
 * browserKeyOf() and findKeyOf() only classify a key and touch no view; runBrowserKey() acts on
 * what the first returns. A FindKey is left to the caller to act on.
 */
#include "plugin/webkit/browser_keys.h"

#include <gtk/gtk.h>

namespace quill::plugin::webkit {

BrowserKey browserKeyOf(guint keyval, GdkModifierType state) {
  // The mask drops Caps Lock and Num Lock, so the exact comparisons below hold with a lock on,
  // while an extra Alt still makes it another key.
  const auto mods = state & gtk_accelerator_get_default_mod_mask();
  // With Shift held the key arrives as Z, not z; lowering it lets one constant serve both, and
  // Shift is told from mods alone.
  const guint key = gdk_keyval_to_lower(keyval);
  constexpr auto kCtrl = GDK_CONTROL_MASK;
  constexpr auto kCtrlShift = GDK_CONTROL_MASK | GDK_SHIFT_MASK;
  if (mods == kCtrl && key == GDK_KEY_z) return BrowserKey::Undo;
  if ((mods == kCtrlShift && key == GDK_KEY_z) || (mods == kCtrl && key == GDK_KEY_y))
    return BrowserKey::Redo;
  if ((mods == 0 && key == GDK_KEY_F5) || (mods == kCtrl && key == GDK_KEY_r))
    return BrowserKey::Reload;
  if ((mods == GDK_SHIFT_MASK && key == GDK_KEY_F5) || (mods == kCtrlShift && key == GDK_KEY_r))
    return BrowserKey::ReloadBypassingCache;
  return BrowserKey::None;
}

FindKey findKeyOf(guint keyval, GdkModifierType state) {
  const auto mods = state & gtk_accelerator_get_default_mod_mask();
  const guint key = gdk_keyval_to_lower(keyval);
  constexpr auto kCtrl = GDK_CONTROL_MASK;
  constexpr auto kCtrlShift = GDK_CONTROL_MASK | GDK_SHIFT_MASK;
  if (mods == kCtrl && key == GDK_KEY_f) return FindKey::Open;
  // Modifiers must match exactly, so Shift+F3 fails here and falls through to Previous.
  if ((mods == 0 && key == GDK_KEY_F3) || (mods == kCtrl && key == GDK_KEY_g)) return FindKey::Next;
  if ((mods == GDK_SHIFT_MASK && key == GDK_KEY_F3) || (mods == kCtrlShift && key == GDK_KEY_g))
    return FindKey::Previous;
  return FindKey::None;
}

void runBrowserKey(WebKitWebView* view, BrowserKey key) {
  switch (key) {
    case BrowserKey::None:
      // An unrecognised key leaves the view untouched, so callers may pass the result on
      // unchecked.
      return;
    // The engine's key bindings have no undo or redo; these are its editing commands, as in its
    // own menus.
    case BrowserKey::Undo:
      webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_UNDO);
      return;
    case BrowserKey::Redo:
      webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_REDO);
      return;
    case BrowserKey::Reload:
      webkit_web_view_reload(view);
      return;
    case BrowserKey::ReloadBypassingCache:
      webkit_web_view_reload_bypass_cache(view);
      return;
  }
}

}  // namespace quill::plugin::webkit
