#include "platform/texture/texture_registry.h"

namespace quill::texture {

SurfacePtr adoptSurface(cairo_surface_t* surface) {
  return SurfacePtr(surface, cairo_surface_destroy);
}

SurfacePtr referenceSurface(cairo_surface_t* surface) {
  return adoptSurface(cairo_surface_reference(surface));
}

void TextureSource::setFrame(Frame frame) {
  frame_ = std::move(frame);
  markFrameAvailable();
}

void TextureSource::markFrameAvailable() {
  // A listener may remove itself while being told.
  std::vector<Listener> listeners;
  listeners.reserve(listeners_.size());
  for (const auto& [token, l] : listeners_) listeners.push_back(l);
  for (const auto& l : listeners) l();
}

std::uint64_t TextureSource::addListener(Listener listener) {
  const auto token = nextToken_++;
  listeners_.emplace(token, std::move(listener));
  return token;
}

void TextureSource::removeListener(std::uint64_t token) { listeners_.erase(token); }

TextureRegistry& TextureRegistry::instance() {
  static TextureRegistry registry;
  return registry;
}

std::int64_t TextureRegistry::registerTexture(std::shared_ptr<TextureSource> source) {
  const auto id = nextId_++;
  sources_.emplace(id, std::move(source));
  return id;
}

void TextureRegistry::unregisterTexture(std::int64_t id) { sources_.erase(id); }

std::shared_ptr<TextureSource> TextureRegistry::find(std::int64_t id) const {
  auto it = sources_.find(id);
  return it == sources_.end() ? nullptr : it->second;
}

}  // namespace quill::texture
