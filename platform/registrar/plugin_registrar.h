#pragma once

#include <gtkmm/window.h>

#include "platform/channel/messenger.h"
#include "platform/texture/texture_registry.h"

namespace quill {

// What a native plug-in is given when the program registers it: the channels' messenger, the
// texture registry, and the program's window, for its key events and as the parent of dialogs.
struct PluginRegistrar {
  channel::Messenger& messenger;
  texture::TextureRegistry& textures;
  Gtk::Window& window;
};

}  // namespace quill
