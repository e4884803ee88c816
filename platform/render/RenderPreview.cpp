#include "platform/render/RenderPreview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/CameraMath.h"
#include "platform/render/SceneRenderer.h"
#include "platform/ui/Sprite.h"

namespace platform {

namespace {

// The live particles of the hierarchy under `object` (by the objects' own active flags), moved
// from where they are simulated by `toPicture`.
void appendParticles(const GameObject& object, const glm::mat4& toPicture,
                     std::vector<BillboardParticle>& out) {
  if (!object.activeSelf() || object.destroyRequested()) return;
  for (const ParticleSystem* system : object.getComponents<ParticleSystem>()) {
    if (!system->enabled() || system->destroyRequested()) continue;
    for (const Particle& p : system->particles())
      out.push_back({glm::vec3(toPicture * glm::vec4(p.position, 1.0f)), p.size, p.color});
  }
  for (const Transform* child : object.transform().children())
    appendParticles(child->gameObject(), toPicture, out);
}

}  // namespace

Image renderPreview(const GameObject& root, glm::ivec2 size, const PreviewOptions& options) {
  SceneRenderer* sceneRenderer = SceneRenderer::active();
  if (sceneRenderer == nullptr || size.x <= 0 || size.y <= 0) return {};
  RenderFrame frame;
  // At the origin, unturned, at its own scale: a unit looks the same whatever it is placed at.
  const glm::mat4 rootWorld = glm::scale(glm::mat4(1.0f), root.transform().localScale);
  WorldBox box;
  sceneRenderer->appendMeshes(root, rootWorld, -1, frame.meshes, &box);
  // Effects under the object are simulated where it really stands; they follow it to the origin
  // but do not change the framing.
  const glm::mat4 toPicture = rootWorld * glm::inverse(root.transform().localToWorldMatrix());
  appendParticles(root, toPicture, frame.particles);
  if (box.empty) {
    const glm::u8vec4 background(glm::clamp(options.background, 0.0f, 1.0f) * 255.0f + 0.5f);
    return Image::filled(size.x, size.y, background);
  }

  const glm::vec3 center = (box.low + box.high) * 0.5f;
  const float radius = std::max(glm::length(box.high - box.low) * 0.5f, 1e-3f);
  const float yaw = glm::radians(options.yawDegrees);
  const float pitch = glm::radians(options.pitchDegrees);
  const glm::vec3 toCamera(std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                           std::cos(yaw) * std::cos(pitch));
  const glm::quat look = lookAlong(-toCamera);
  // The nearest eye on that line that keeps every corner of the model's box inside both fields of
  // view: a tall unit fills the picture's height instead of a sphere around its widest weapon.
  const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
  const float tanVertical =
      std::tan(glm::radians(std::clamp(options.fovDegrees, 5.0f, 120.0f)) * 0.5f);
  const float tanHorizontal = tanVertical * aspect;
  const glm::vec3 right = look * glm::vec3(1, 0, 0);
  const glm::vec3 up = look * glm::vec3(0, 1, 0);
  float distance = 1e-3f;
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 p(corner & 1 ? box.high.x : box.low.x, corner & 2 ? box.high.y : box.low.y,
                      corner & 4 ? box.high.z : box.low.z);
    const glm::vec3 d = p - center;
    const float towards = glm::dot(d, toCamera);
    distance = std::max({distance, towards + std::abs(glm::dot(d, right)) / tanHorizontal,
                         towards + std::abs(glm::dot(d, up)) / tanVertical});
  }
  distance *= 1.04f;
  frame.camera.position = center + toCamera * distance;
  frame.camera.rotation = look;
  frame.camera.fovDegrees = options.fovDegrees;
  frame.camera.nearPlane = std::max(distance - radius * 1.5f, distance * 0.01f);
  frame.camera.farPlane = distance + radius * 2.0f;
  frame.camera.viewport = size;
  frame.light.direction = options.lightDirection;
  frame.ambient = options.ambient;
  frame.sky.enabled = false;
  frame.sky.clearColor = options.background;
  frame.fog.enabled = false;
  frame.shadows.enabled = false;
  return sceneRenderer->renderer().renderToImage(frame, size);
}

std::shared_ptr<ui::Sprite> renderPreviewSprite(const GameObject& root, glm::ivec2 size,
                                                const std::string& name,
                                                const PreviewOptions& options) {
  Image image = renderPreview(root, size, options);
  if (image.empty()) return nullptr;
  ui::SpritePixels pixels;
  pixels.width = image.width;
  pixels.height = image.height;
  pixels.rgba = std::move(image.rgba);
  return ui::makeSprite(name, std::move(pixels));
}

}  // namespace platform
