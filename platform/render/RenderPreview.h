#pragma once
// Pictures of one object alone, rendered through the running game's renderer: the troop buttons'
// unit pictures and the upgrade shop's 3D previews, made from unit prefabs.

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Math.h"
#include "platform/render/Image.h"

namespace platform {

class GameObject;
namespace ui {
struct Sprite;
}

/// How a preview is framed and lit.
struct PreviewOptions {
  float yawDegrees = 25.0f;    ///< camera turned this far around the model from straight in front
  float pitchDegrees = 12.0f;  ///< camera this far above the model's centre
  float fovDegrees = 30.0f;    ///< vertical field of view
  Color background{0.0f, 0.0f, 0.0f, 0.0f};  ///< transparent, so the picture sits on any panel
  glm::vec3 lightDirection{0.35f, -0.75f, -0.55f};  ///< the way the light travels (from the front)
  glm::vec3 ambient{0.55f};
};

/// The object and its active children (by their own active flags, so prefabs work) seen from in
/// front (its +z side) and a little above, framed to fill the picture, with the live particles of
/// effects under it; `size` pixels, RGBA, top
/// row first. Empty when there is no GL context (headless); the background colour alone when the
/// object has no meshes.
Image renderPreview(const GameObject& root, glm::ivec2 size, const PreviewOptions& options = {});

/// The same picture as a UI sprite named `name`; nullptr headless.
std::shared_ptr<ui::Sprite> renderPreviewSprite(const GameObject& root, glm::ivec2 size,
                                                const std::string& name,
                                                const PreviewOptions& options = {});

}  // namespace platform
