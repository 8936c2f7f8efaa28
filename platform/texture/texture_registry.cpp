/*
 * Passes frames from producers to the code that draws them: a source keeps its latest frame and
 * notifies listeners, and the registry hands out sources by id. Surfaces sit in shared pointers
 * whose last copy calls cairo_surface_destroy.
 */
#include "platform/texture/texture_registry.h"

#include "platform/glib/handles.h"

namespace quill::texture {

SurfacePtr adoptSurface(cairo_surface_t* surface) {
  return SurfacePtr(surface, cairo_surface_destroy);
}

SurfacePtr referenceSurface(cairo_surface_t* surface) {
  return adoptSurface(cairo_surface_reference(surface));
}

void TextureSource::setFrame(Frame frame) {
  // Stored before notifying, so a listener that reads currentFrame() gets the new frame.
  frame_ = std::move(frame);
  markFrameAvailable();
}

void TextureSource::markFrameAvailable() { listeners_.notify(); }

void TextureSource::setAccessible(AtkObject* accessible) {
  accessible_ = accessible ? AccessiblePtr(glib::retain(accessible)) : nullptr;
}

TextureRegistry& TextureRegistry::instance() {
  static TextureRegistry registry;
  return registry;
}

std::int64_t TextureRegistry::registerTexture(std::shared_ptr<TextureSource> source) {
  const auto id = nextId_++;
  sources_.emplace(id, std::move(source));
  return id;
}

// Drops only the registry's share; a source obtained from find() lives on while its holder keeps
// it.
void TextureRegistry::unregisterTexture(std::int64_t id) { sources_.erase(id); }

std::shared_ptr<TextureSource> TextureRegistry::find(std::int64_t id) const {
  auto it = sources_.find(id);
  return it == sources_.end() ? nullptr : it->second;
}

}  // namespace quill::texture
