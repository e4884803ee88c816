#pragma once
// Builds the vertices of a frame's UI list: image quads and distance-field glyph quads, in list
// order, split into batches where the sprite texture or the clip rectangle changes. No GL here.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/FontAtlas.h"
#include "platform/render/RenderFrame.h"

namespace platform {

/// One UI vertex as the UI shader reads it.
struct UiVertex {
  glm::vec2 position{0.0f};  ///< pixels, top-left origin
  glm::vec2 uv{0.0f};
  glm::u8vec4 color{0};
  glm::u8vec4 outlineColor{0};
  /// mode (0 image, 1 text, 2 bold text, 3 ellipse, 4 triangle), pixels per unit, outline px
  glm::vec3 params{0.0f};
};

/// A run of UI triangles drawn with one sprite and one clip rectangle.
struct UiBatch {
  std::uint32_t textureSlot = 0;  ///< 0: plain colour
  std::optional<UiRect> clip;
  std::uint32_t firstVertex = 0;
  std::uint32_t vertexCount = 0;
};

/// Turns UI elements into triangles.
class UiBatcher {
 public:
  /// The slot of a live texture; 0 for an empty or stale handle.
  using TextureResolver = std::function<std::uint32_t(TextureHandle)>;

  /// Rebuilds vertices and batches for this list. Fonts may be null (text is then skipped).
  void build(const std::vector<UiElement>& elements, const FontAtlas* regular,
             const FontAtlas* bold, const TextureResolver& textures);

  /// Six vertices per quad, in drawing order.
  const std::vector<UiVertex>& vertices() const { return vertices_; }
  /// Runs of vertices()' triangles, in drawing order.
  const std::vector<UiBatch>& batches() const { return batches_; }

 private:
  void addQuad(glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1, glm::u8vec4 color,
               glm::u8vec4 outline, glm::vec3 params);
  // An image quad turned about its centre, or cut to a shape.
  void addTurnedQuad(const UiElement& element, glm::vec2 p0, glm::vec2 p1, const UiImage& image,
                     float u1);
  void addText(const UiElement& element, const UiText& text, const FontAtlas& atlas, float mode);
  // Starts a new batch unless the current one already matches; text matches any sprite.
  void useBatch(std::optional<std::uint32_t> textureSlot, const std::optional<UiRect>& clip);

  std::vector<UiVertex> vertices_;
  std::vector<UiBatch> batches_;
};

/// Converts a [0, 1] colour to bytes.
glm::u8vec4 toBytes(const glm::vec4& color);

}  // namespace platform
