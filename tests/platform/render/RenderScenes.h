#pragma once
// Frames shared by the renderer's tests and benchmarks: a ground with two cubes, and a field of
// unit-like figures built from primitives the way unit prefabs are.

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/CameraMath.h"
#include "platform/render/Renderer.h"

namespace platform::scenes {

inline constexpr glm::vec3 kSunFromUpperLeft{0.6f, -1.0f, 0.35f};

inline glm::mat4 placed(glm::vec3 position, glm::vec3 scale = glm::vec3(1.0f), float yawDegrees = 0,
                        float rollDegrees = 0) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
  m = glm::rotate(m, glm::radians(yawDegrees), glm::vec3(0, 1, 0));
  m = glm::rotate(m, glm::radians(rollDegrees), glm::vec3(0, 0, 1));
  return glm::scale(m, scale);
}

inline MeshDraw draw(MeshHandle mesh, glm::mat4 model, glm::vec4 color,
                     ShaderKind shader = ShaderKind::Standard) {
  MeshDraw d;
  d.mesh = mesh;
  d.model = model;
  d.material.color = color;
  d.material.shader = shader;
  return d;
}

/// A camera at `eye` looking at `target`.
inline CameraView lookingAt(glm::vec3 eye, glm::vec3 target, glm::ivec2 viewport) {
  CameraView camera;
  camera.position = eye;
  camera.rotation = lookAlong(target - eye);
  camera.viewport = viewport;
  camera.fovDegrees = 50.0f;
  return camera;
}

inline constexpr glm::vec3 kRedCube{-1.5f, 0.5f, 0.0f};
inline constexpr glm::vec3 kBlueCube{1.5f, 0.5f, 0.0f};

/// A 30 × 30 ground, a red and a blue unit cube on it, lit from above and the upper left.
inline RenderFrame groundAndCubes(const Renderer& renderer, glm::ivec2 size) {
  RenderFrame frame;
  frame.camera = lookingAt({0.0f, 5.0f, -11.0f}, {0.0f, 1.2f, 0.0f}, size);
  frame.light.direction = kSunFromUpperLeft;
  frame.shadows.distance = 40.0f;
  frame.meshes.push_back(draw(renderer.primitive(Primitive::Plane),
                              placed({0, 0, 0}, glm::vec3(3.0f)), {0.55f, 0.62f, 0.45f, 1.0f}));
  frame.meshes.push_back(
      draw(renderer.primitive(Primitive::Cube), placed(kRedCube), {0.85f, 0.12f, 0.1f, 1.0f}));
  frame.meshes.push_back(
      draw(renderer.primitive(Primitive::Cube), placed(kBlueCube), {0.12f, 0.25f, 0.9f, 1.0f}));
  return frame;
}

/// Appends one unit-like figure of six primitive parts, standing at `position` facing its yaw.
inline void addUnit(RenderFrame& frame, const Renderer& renderer, glm::vec3 position,
                    float yawDegrees, glm::vec4 team) {
  const glm::mat4 root = placed(position, glm::vec3(1.0f), yawDegrees);
  const glm::vec4 skin{0.93f, 0.78f, 0.62f, 1.0f};
  const glm::vec4 steel{0.7f, 0.72f, 0.75f, 1.0f};
  auto part = [&](Primitive p, glm::vec3 at, glm::vec3 scale, glm::vec4 color, float roll = 0) {
    frame.meshes.push_back(draw(renderer.primitive(p), root * placed(at, scale, 0, roll), color));
  };
  part(Primitive::Capsule, {0, 0.75f, 0}, {0.5f, 0.4f, 0.35f}, team);            // body
  part(Primitive::Sphere, {0, 1.35f, 0}, glm::vec3(0.32f), skin);                // head
  part(Primitive::Capsule, {-0.3f, 0.8f, 0}, {0.14f, 0.25f, 0.14f}, team, 10);   // left arm
  part(Primitive::Capsule, {0.3f, 0.8f, 0}, {0.14f, 0.25f, 0.14f}, team, -10);   // right arm
  part(Primitive::Cylinder, {0.38f, 0.9f, 0.25f}, {0.05f, 0.4f, 0.05f}, steel);  // weapon
  part(Primitive::Cube, {-0.36f, 0.8f, 0.12f}, {0.06f, 0.45f, 0.35f}, steel);    // shield
}

/// Two armies of `units` figures in total facing each other on a ground, seen from behind one.
inline RenderFrame battlefield(const Renderer& renderer, int units, glm::ivec2 size) {
  RenderFrame frame;
  frame.light.direction = kSunFromUpperLeft;
  frame.shadows.distance = 60.0f;
  frame.meshes.push_back(draw(renderer.primitive(Primitive::Plane),
                              placed({0, 0, 0}, glm::vec3(12.0f)), {0.5f, 0.6f, 0.42f, 1.0f}));
  frame.meshes.back().castShadows = false;  // nothing lies beneath a flat ground
  const int perSide = units / 2;
  const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(perSide * 2.0))));
  const float spacing = 1.2f;
  for (int i = 0; i < units; ++i) {
    const bool red = i % 2 == 0;
    const int k = i / 2;
    const float x =
        (static_cast<float>(k % columns) - static_cast<float>(columns) * 0.5f) * spacing;
    const float z = (2.0f + static_cast<float>(k / columns) * spacing) * (red ? 1.0f : -1.0f);
    addUnit(frame, renderer, {x, 0.0f, z}, red ? 180.0f : 0.0f,
            red ? glm::vec4(0.8f, 0.15f, 0.12f, 1.0f) : glm::vec4(0.15f, 0.3f, 0.85f, 1.0f));
  }
  const float extent = static_cast<float>(columns) * spacing;
  frame.camera =
      lookingAt({0.0f, extent * 0.45f + 8.0f, -extent * 0.6f - 12.0f}, {0.0f, 0.0f, 0.0f}, size);
  frame.camera.farPlane = 500.0f;
  return frame;
}

}  // namespace platform::scenes
