/*
 * Turns a frame's interface elements into one vertex list and a list of batches, each a run of
 * vertices with one sprite texture and one clip rectangle. Elements are handled in order, the
 * image before the text of the same element, and that order decides what covers what, so batches
 * are never sorted or merged across others. Before any quad is added, useBatch must have opened a
 * matching batch, because the quad functions count their vertices into the last one. The mode
 * stored in each vertex lets images, shapes and text share a batch.
 */
#include "platform/render/UiBatcher.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Two missing clips are equal; a missing one never equals a present one, whatever its size.
bool sameClip(const std::optional<UiRect>& a, const std::optional<UiRect>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->position == b->position && a->size == b->size);
}

}  // namespace

// Adding 0.5 makes the cast round instead of cut: 0.5 becomes 128, and 1 becomes 255.5 and then
// 255, still within a byte.
glm::u8vec4 toBytes(const glm::vec4& color) {
  const glm::vec4 c = glm::clamp(color, 0.0f, 1.0f) * 255.0f + 0.5f;
  return glm::u8vec4(c);
}

// Without a texture slot the caller accepts whatever sprite texture is current. Text does this, as
// it reads only the font textures, so a label can join the batch of the image before it when the
// clips agree.
void UiBatcher::useBatch(std::optional<std::uint32_t> textureSlot,
                         const std::optional<UiRect>& clip) {
  if (!batches_.empty()) {
    UiBatch& last = batches_.back();
    if (sameClip(last.clip, clip) && (!textureSlot || *textureSlot == last.textureSlot)) return;
    if (last.vertexCount == 0) {
      // Nothing drawn with the current batch yet: retarget it.
      if (textureSlot) last.textureSlot = *textureSlot;
      last.clip = clip;
      return;
    }
  }
  batches_.push_back(
      {textureSlot.value_or(0), clip, static_cast<std::uint32_t>(vertices_.size()), 0});
}

// Writes two triangles that share the diagonal from top left to bottom right. The six vertices are
// written out in full, without an index list.
void UiBatcher::addQuad(glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1, glm::u8vec4 color,
                        glm::u8vec4 outline, glm::vec3 params) {
  const UiVertex topLeft{p0, uv0, color, outline, params};
  const UiVertex topRight{{p1.x, p0.y}, {uv1.x, uv0.y}, color, outline, params};
  const UiVertex bottomRight{p1, uv1, color, outline, params};
  const UiVertex bottomLeft{{p0.x, p1.y}, {uv0.x, uv1.y}, color, outline, params};
  vertices_.insert(vertices_.end(),
                   {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft});
  batches_.back().vertexCount += 6;
}

void UiBatcher::addTurnedQuad(const UiElement& element, glm::vec2 p0, glm::vec2 p1,
                              const UiImage& image, float u1) {
  // A shape reads where it is inside the rectangle from its texture coordinates: 0 … 1 from the
  // top-left corner. It shows the whole sprite.
  const bool shaped = image.shape != UiShape::Rectangle;
  const float mode = image.shape == UiShape::Ellipse ? 3.0f : shaped ? 4.0f : 0.0f;
  const glm::vec2 uv0 = shaped ? glm::vec2(0.0f) : glm::vec2(image.uvRect.x, image.uvRect.w);
  const glm::vec2 uv1 = shaped ? glm::vec2(1.0f) : glm::vec2(u1, image.uvRect.y);
  // The pivot is the centre of the whole rectangle, not of the filled part, so a turned bar does
  // not wander as its fill changes.
  const glm::vec2 centre = element.rect.position + element.rect.size * 0.5f;
  const float a = glm::radians(element.rotationDegrees);
  const float c = std::cos(a);
  const float s = std::sin(a);
  // Counter-clockwise on a screen whose y grows downwards.
  const auto turned = [&](glm::vec2 p) {
    const glm::vec2 d = p - centre;
    // At 90 degrees a point 10 to the right of the centre moves to 10 above it: (10, 0) becomes
    // (0, -10).
    return centre + glm::vec2(d.x * c + d.y * s, -d.x * s + d.y * c);
  };
  const glm::u8vec4 color = toBytes(image.color);
  const glm::vec3 params(mode, 0.0f, 0.0f);
  const UiVertex topLeft{turned(p0), uv0, color, glm::u8vec4(0), params};
  const UiVertex topRight{turned({p1.x, p0.y}), {uv1.x, uv0.y}, color, glm::u8vec4(0), params};
  const UiVertex bottomRight{turned(p1), uv1, color, glm::u8vec4(0), params};
  const UiVertex bottomLeft{turned({p0.x, p1.y}), {uv0.x, uv1.y}, color, glm::u8vec4(0), params};
  vertices_.insert(vertices_.end(),
                   {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft});
  batches_.back().vertexCount += 6;
}

void UiBatcher::addText(const UiElement& element, const UiText& text, const FontAtlas& atlas,
                        float mode) {
  const glm::vec2 size = element.rect.size;
  const TextLayout layout = atlas.layout(text.text, text.pixelSize, text.wrap ? size.x : 0.0f);
  float top = 0.0f;
  if (text.alignY == TextAlignY::Middle) top = (size.y - layout.size.y) * 0.5f;
  if (text.alignY == TextAlignY::Bottom) top = size.y - layout.size.y;
  // Screen pixels that one full step of the distance texture spans at this text size. A range of 8
  // baked at size 48 and drawn at 24 gives 4. The fragment stage multiplies by it to get edges
  // about one pixel wide.
  const float unitPixels = atlas.distanceRange() * text.pixelSize / atlas.bakeSize();

  auto emit = [&](glm::vec2 offset, const glm::vec4& color,
                  const std::optional<TextEffect>& outline) {
    // The outline has the same width on all sides, so the larger of the two offsets counts: (1,
    // -2) gives 2 pixels.
    const float outlinePx =
        outline ? std::max(std::abs(outline->distance.x), std::abs(outline->distance.y)) : 0.0f;
    const glm::u8vec4 outlineColor = outline ? toBytes(outline->color) : glm::u8vec4(0);
    const glm::vec3 params(mode, unitPixels, outlinePx);
    for (const TextLine& line : layout.lines) {
      float left = 0.0f;
      if (text.alignX == TextAlignX::Center) left = (size.x - line.width) * 0.5f;
      if (text.alignX == TextAlignX::Right) left = size.x - line.width;
      // Whole pixels keep small text crisp.
      const glm::vec2 origin = glm::round(element.rect.position + glm::vec2(left, top)) + offset;
      for (std::size_t q = line.firstQuad; q < line.firstQuad + line.quadCount; ++q) {
        const GlyphQuad& g = layout.quads[q];
        addQuad(origin + g.p0, origin + g.p1, g.uv0, g.uv1, toBytes(color), outlineColor, params);
      }
    }
  };
  // The shadow goes first, since later quads are drawn over earlier ones.
  if (text.shadow) emit(text.shadow->distance, text.shadow->color, text.outline);
  emit(glm::vec2(0.0f), text.color, text.outline);
}

void UiBatcher::build(const std::vector<UiElement>& elements, const FontAtlas* regular,
                      const FontAtlas* bold, const TextureResolver& textures) {
  vertices_.clear();
  batches_.clear();
  for (const UiElement& element : elements) {
    if (element.image) {
      const UiImage& image = *element.image;
      const float fill = std::clamp(image.fill, 0.0f, 1.0f);
      // An image with nothing to show opens no batch, and its sprite is not looked up.
      if (fill > 0.0f && image.color.a > 0.0f) {
        useBatch(textures(image.sprite), element.clip);
        const glm::vec2 p0 = element.rect.position;
        // The fill cuts the rectangle from the right and the texture with it: at 0.25 a bar 200
        // wide shrinks to 50 and shows the first quarter of its sprite's width, so nothing is
        // squeezed.
        const glm::vec2 p1 = p0 + element.rect.size * glm::vec2(fill, 1.0f);
        // The top edge of the rectangle shows v1: textures have v = 0 at their bottom row.
        const float u1 = image.uvRect.x + (image.uvRect.z - image.uvRect.x) * fill;
        if (image.shape == UiShape::Rectangle && element.rotationDegrees == 0.0f) {
          addQuad(p0, p1, {image.uvRect.x, image.uvRect.w}, {u1, image.uvRect.y},
                  toBytes(image.color), glm::u8vec4(0), glm::vec3(0.0f));
        } else {
          addTurnedQuad(element, p0, p1, image, u1);
        }
      }
    }
    if (element.text && !element.text->text.empty()) {
      // Bold text falls back to the regular atlas when there is no bold one. The mode passed below
      // follows the atlas chosen, not the request, so the shader samples the font the coordinates
      // belong to.
      const FontAtlas* atlas = element.text->bold && bold != nullptr ? bold : regular;
      if (atlas == nullptr) continue;
      useBatch(std::nullopt, element.clip);
      addText(element, *element.text, *atlas, atlas == bold ? 2.0f : 1.0f);
    }
  }
  // A text that yields no glyphs can leave an empty batch behind. Only the last one can be empty,
  // because useBatch reuses an empty batch instead of adding another.
  if (!batches_.empty() && batches_.back().vertexCount == 0) batches_.pop_back();
}

}  // namespace platform
