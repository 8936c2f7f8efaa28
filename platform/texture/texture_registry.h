#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace quill::texture {

// Owns a reference to a cairo surface.
using SurfacePtr = std::shared_ptr<cairo_surface_t>;
SurfacePtr adoptSurface(cairo_surface_t* surface);  // takes the caller's reference
SurfacePtr referenceSurface(cairo_surface_t* surface);  // adds a reference

// One frame: a surface of device pixels and the device-pixel ratio it was rendered at.
struct Frame {
  SurfacePtr surface;
  double scale = 1.0;
};

// Holds the latest frame of one texture and tells listeners when a new one is there. The producer
// hands over its surface as it is; nothing is copied on the way.
class TextureSource {
 public:
  using Listener = std::function<void()>;

  const Frame& currentFrame() const { return frame_; }
  void setFrame(Frame frame);
  // Marks the current frame's content as changed in place.
  void markFrameAvailable();

  // Returns a token; removeListener(token) stops the calls.
  std::uint64_t addListener(Listener listener);
  void removeListener(std::uint64_t token);

 private:
  Frame frame_;
  std::uint64_t nextToken_ = 1;
  std::unordered_map<std::uint64_t, Listener> listeners_;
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
