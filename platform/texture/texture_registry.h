#pragma once

#include <atk/atk.h>
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/async/listener_list.h"

namespace quill::texture {

// Owns a reference to a cairo surface.
using SurfacePtr = std::shared_ptr<cairo_surface_t>;
SurfacePtr adoptSurface(cairo_surface_t* surface);      // takes the caller's reference
SurfacePtr referenceSurface(cairo_surface_t* surface);  // adds a reference

// Owns a reference to an accessible object.
using AccessiblePtr = std::shared_ptr<AtkObject>;

// One frame: a surface of device pixels and the device-pixel ratio it was rendered at.
struct Frame {
  SurfacePtr surface;
  double scale = 1.0;
};

// Holds the latest frame of one texture and tells listeners when a new one is there. The producer
// hands over its surface as it is; nothing is copied on the way.
class TextureSource {
 public:
  using Listener = async::ListenerList::Listener;

  const Frame& currentFrame() const { return frame_; }
  void setFrame(Frame frame);
  // Marks the current frame's content as changed in place.
  void markFrameAvailable();

  // Returns a token; removeListener(token) stops the calls.
  async::ListenerList::Token addListener(Listener listener) {
    return listeners_.add(std::move(listener));
  }
  void removeListener(async::ListenerList::Token token) { listeners_.remove(token); }

  // The accessible of what the frames show (the page's tree), for the surface that draws them to
  // hold in the window's tree; null when the producer has none.
  const AccessiblePtr& accessible() const { return accessible_; }
  void setAccessible(AtkObject* accessible);  // adds a reference; null for none

 private:
  Frame frame_;
  AccessiblePtr accessible_;
  async::ListenerList listeners_;
};

// Maps 64-bit ids to texture sources. Ids start at 1 and are never reused.
class TextureRegistry {
 public:
  static TextureRegistry& instance();

  std::int64_t registerTexture(std::shared_ptr<TextureSource> source);
  void unregisterTexture(std::int64_t id);
  // nullptr for an unknown id.
  std::shared_ptr<TextureSource> find(std::int64_t id) const;

 private:
  std::int64_t nextId_ = 1;
  std::unordered_map<std::int64_t, std::shared_ptr<TextureSource>> sources_;
};

}  // namespace quill::texture
