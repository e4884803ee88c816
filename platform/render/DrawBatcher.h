#pragma once
// Turns a frame's mesh draws into instanced batches: culled against the view, opaque draws of one
// mesh and texture merged into one batch (outline shells likewise), transparent draws ordered back
// to front, and shadow casters listed per cascade. No GL here; the renderer uploads `instances`
// once per frame.

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/CameraMath.h"
#include "platform/render/MeshData.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/ShadowCascades.h"

namespace platform {

/// Per-instance data as the shaders read it.
struct InstanceData {
  glm::mat4 model{1.0f};
  glm::vec4 color{1.0f};
};

/// A run of instances drawn with one call.
struct DrawBatch {
  std::uint32_t meshSlot = 0;     ///< mesh slot index + 1
  std::uint32_t textureSlot = 0;  ///< texture slot index + 1; 0: no texture
  SurfacePattern pattern = SurfacePattern::None;
  std::uint32_t firstInstance = 0;  ///< into instances()
  std::uint32_t instanceCount = 0;
};

/// Groups a frame's mesh draws into batches.
class DrawBatcher {
 public:
  /// A live mesh as the batcher needs it: its slot, bounds and simpler levels of detail.
  struct MeshInfo {
    std::uint32_t slot = 0;
    BoundingSphere bounds;
    std::array<std::uint32_t, 2> simpler{};  ///< slots of simpler meshes, 0: none
    std::array<float, 2> belowPixels{};      ///< projected radius (pixels) under which each applies
  };
  /// Fills the info of a live mesh; false for an empty or stale handle.
  using MeshResolver = std::function<bool(MeshHandle, MeshInfo&)>;
  /// The slot of a live texture; 0 for an empty or stale handle.
  using TextureResolver = std::function<std::uint32_t(TextureHandle)>;

  /// First step: world bounds of every draw and the bounds of all shadow casters.
  void prepare(const std::vector<MeshDraw>& draws, const MeshResolver& meshes,
               const TextureResolver& textures);
  /// Bounds around every shadow caster, if there is any.
  std::optional<BoundingSphere> casterBounds() const;
  /// Second step: cull and batch for this view and these cascades. `pixelsPerUnit` is the size in
  /// pixels of one world unit at one unit of depth (viewport height / (2 tan(fov / 2))); draws
  /// smaller on screen than a simpler level's threshold use that level, shadow maps the simplest.
  void build(const std::vector<MeshDraw>& draws, const Frustum& view, glm::vec3 eye,
             glm::vec3 forward, float pixelsPerUnit, const std::vector<ShadowCascade>& cascades);

  /// Instance data of every batch below, uploaded once per frame.
  const std::vector<InstanceData>& instances() const { return instances_; }
  /// Lit opaque batches, one per mesh level, texture and ground pattern.
  const std::vector<DrawBatch>& opaque() const { return opaque_; }
  /// Back to front; consecutive draws of one mesh and texture share a batch.
  const std::vector<DrawBatch>& transparent() const { return transparent_; }
  /// Outline shells, one per mesh level.
  const std::vector<DrawBatch>& outline() const { return outline_; }
  /// Casters per cascade.
  const std::vector<std::vector<DrawBatch>>& shadow() const { return shadow_; }
  /// Draws left out because they were outside the view (or their mesh was gone).
  int culled() const { return culled_; }

 private:
  struct Resolved {
    MeshInfo mesh;               // slot 0: skipped
    std::uint32_t meshSlot = 0;  // the level chosen for the current pass
    std::uint32_t textureSlot = 0;
    SurfacePattern pattern = SurfacePattern::None;
    glm::vec3 center{0.0f};
    float radius = 0.0f;
  };
  // Appends draws (by index) as batches grouped by mesh and texture, in first-seen order; the
  // depth-only shadow pass groups by mesh alone.
  void appendGrouped(const std::vector<MeshDraw>& draws, const std::vector<std::uint32_t>& order,
                     bool byMeshOnly, std::vector<DrawBatch>& out);

  std::vector<Resolved> resolved_;
  glm::vec3 casterLow_{0.0f};
  glm::vec3 casterHigh_{0.0f};
  bool anyCaster_ = false;
  std::vector<InstanceData> instances_;
  std::vector<DrawBatch> opaque_;
  std::vector<DrawBatch> transparent_;
  std::vector<DrawBatch> outline_;
  std::vector<std::vector<DrawBatch>> shadow_;
  int culled_ = 0;
  // Scratch kept between frames to avoid reallocating.
  std::vector<std::uint32_t> order_;
  std::vector<std::uint32_t> outlineOrder_;
  std::vector<std::uint32_t> groupOf_;
  std::vector<std::uint32_t> groupCount_;
  std::unordered_map<std::uint64_t, std::uint32_t> groupIndex_;
  std::vector<std::pair<float, std::uint32_t>> byDistance_;
};

}  // namespace platform
