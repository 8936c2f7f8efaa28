#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/registrar/plugin_registrar.h"

namespace quill {

// The function a plug-in module exports, as extern "C" void (PluginRegistrar*).
inline constexpr const char* kPluginModuleEntry = "quill_register_plugin";

// A plug-in built as a module of its own, so that the program's start does not wait for the
// libraries the plug-in links. Calls on its channel are held from construction; `load` opens the
// module, registers it and hands it the held calls in their order. A module that cannot be loaded
// is reported, and every call on its channel, held or later, gets an error reply saying why.
class PluginModule {
 public:
  PluginModule(std::string path, std::string channel, PluginRegistrar registrar);
  void load();

 private:
  struct HeldCall {
    channel::Bytes message;
    channel::Messenger::Reply reply;
  };

  void fail(const std::string& why);

  std::string path_;
  std::string channel_;
  PluginRegistrar registrar_;
  std::shared_ptr<std::deque<HeldCall>> held_ = std::make_shared<std::deque<HeldCall>>();
};

// Where the program's plug-in modules are: lib/quill beside the folder of the running program.
std::string pluginModulePath(const std::string& fileName);

}  // namespace quill
