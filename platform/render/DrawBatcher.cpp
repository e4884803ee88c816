#include "platform/render/DrawBatcher.h"

#include <algorithm>

namespace platform {

void DrawBatcher::prepare(const std::vector<MeshDraw>& draws, const MeshResolver& meshes,
                          const TextureResolver& textures) {
  resolved_.assign(draws.size(), Resolved{});
  anyCaster_ = false;
  for (std::size_t i = 0; i < draws.size(); ++i) {
    const MeshDraw& draw = draws[i];
    Resolved& r = resolved_[i];
    if (!meshes(draw.mesh, r.mesh)) {
      r.mesh.slot = 0;
      continue;
    }
    const BoundingSphere& local = r.mesh.bounds;
    r.textureSlot = textures(draw.material.texture);
    r.pattern = draw.material.pattern;
    r.center = glm::vec3(draw.model * glm::vec4(local.center, 1.0f));
    const float scale =
        std::max({glm::length(glm::vec3(draw.model[0])), glm::length(glm::vec3(draw.model[1])),
                  glm::length(glm::vec3(draw.model[2]))});
    r.radius = local.radius * scale;
    if (draw.castShadows && draw.material.shader == ShaderKind::Standard) {
      const glm::vec3 low = r.center - r.radius;
      const glm::vec3 high = r.center + r.radius;
      casterLow_ = anyCaster_ ? glm::min(casterLow_, low) : low;
      casterHigh_ = anyCaster_ ? glm::max(casterHigh_, high) : high;
      anyCaster_ = true;
    }
  }
}

std::optional<BoundingSphere> DrawBatcher::casterBounds() const {
  if (!anyCaster_) return std::nullopt;
  return BoundingSphere{(casterLow_ + casterHigh_) * 0.5f,
                        glm::length(casterHigh_ - casterLow_) * 0.5f};
}

void DrawBatcher::appendGrouped(const std::vector<MeshDraw>& draws,
                                const std::vector<std::uint32_t>& order, bool byMeshOnly,
                                std::vector<DrawBatch>& out) {
  // Counting sort by (mesh, texture, pattern): two passes, no comparison sort of every draw.
  groupIndex_.clear();
  groupOf_.resize(order.size());
  groupCount_.clear();
  const std::size_t firstBatch = out.size();
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Resolved& r = resolved_[order[k]];
    const std::uint32_t texture = byMeshOnly ? 0 : r.textureSlot;
    const SurfacePattern pattern = byMeshOnly ? SurfacePattern::None : r.pattern;
    const std::uint64_t key = (static_cast<std::uint64_t>(r.meshSlot) << 32) |
                              (static_cast<std::uint64_t>(texture) << 4) |
                              static_cast<std::uint64_t>(pattern);
    auto [it, inserted] =
        groupIndex_.try_emplace(key, static_cast<std::uint32_t>(groupCount_.size()));
    if (inserted) {
      groupCount_.push_back(0);
      out.push_back({r.meshSlot, texture, pattern, 0, 0});
    }
    groupOf_[k] = it->second;
    ++groupCount_[it->second];
  }
  auto next = static_cast<std::uint32_t>(instances_.size());
  for (std::size_t g = 0; g < groupCount_.size(); ++g) {
    out[firstBatch + g].firstInstance = next;
    next += groupCount_[g];
  }
  instances_.resize(next);
  for (std::size_t k = 0; k < order.size(); ++k) {
    DrawBatch& batch = out[firstBatch + groupOf_[k]];
    const MeshDraw& draw = draws[order[k]];
    instances_[batch.firstInstance + batch.instanceCount++] = {draw.model, draw.material.color};
  }
}

void DrawBatcher::build(const std::vector<MeshDraw>& draws, const Frustum& view, glm::vec3 eye,
                        glm::vec3 forward, float pixelsPerUnit,
                        const std::vector<ShadowCascade>& cascades) {
  instances_.clear();
  opaque_.clear();
  transparent_.clear();
  outline_.clear();
  shadow_.resize(cascades.size());
  for (auto& list : shadow_)
    list.clear();
  culled_ = 0;

  order_.clear();
  outlineOrder_.clear();
  byDistance_.clear();
  for (std::size_t i = 0; i < draws.size(); ++i) {
    Resolved& r = resolved_[i];
    if (r.mesh.slot == 0 || !view.intersectsSphere(r.center, r.radius)) {
      ++culled_;
      continue;
    }
    r.meshSlot = r.mesh.slot;
    const float depth = glm::dot(r.center - eye, forward);
    if (depth > r.radius) {
      const float pixels = r.radius * pixelsPerUnit / depth;
      for (std::size_t level = 0; level < r.mesh.simpler.size(); ++level) {
        if (r.mesh.simpler[level] != 0 && pixels < r.mesh.belowPixels[level]) {
          r.meshSlot = r.mesh.simpler[level];
        }
      }
    }
    if (draws[i].material.shader == ShaderKind::Standard) {
      order_.push_back(static_cast<std::uint32_t>(i));
    } else if (draws[i].material.shader == ShaderKind::Outline) {
      outlineOrder_.push_back(static_cast<std::uint32_t>(i));
    } else {
      const glm::vec3 d = r.center - eye;
      byDistance_.emplace_back(glm::dot(d, d), static_cast<std::uint32_t>(i));
    }
  }
  appendGrouped(draws, order_, false, opaque_);
  appendGrouped(draws, outlineOrder_, true, outline_);

  // Farthest first; equal distances keep list order so the result does not flicker.
  std::stable_sort(byDistance_.begin(), byDistance_.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [distance, index] : byDistance_) {
    const Resolved& r = resolved_[index];
    if (!transparent_.empty() && transparent_.back().meshSlot == r.meshSlot &&
        transparent_.back().textureSlot == r.textureSlot) {
      ++transparent_.back().instanceCount;
    } else {
      transparent_.push_back(
          {r.meshSlot, r.textureSlot, r.pattern, static_cast<std::uint32_t>(instances_.size()), 1});
    }
    instances_.push_back({draws[index].model, draws[index].material.color});
  }

  // Shadow maps take the simplest level: their texels are coarser than any silhouette detail.
  for (Resolved& r : resolved_) {
    r.meshSlot = r.mesh.slot;
    for (std::uint32_t simpler : r.mesh.simpler) {
      if (simpler != 0) r.meshSlot = simpler;
    }
  }
  for (std::size_t c = 0; c < cascades.size(); ++c) {
    order_.clear();
    for (std::size_t i = 0; i < draws.size(); ++i) {
      const Resolved& r = resolved_[i];
      if (r.mesh.slot == 0 || !draws[i].castShadows ||
          draws[i].material.shader != ShaderKind::Standard) {
        continue;
      }
      if (cascades[c].mayShadow(r.center, r.radius))
        order_.push_back(static_cast<std::uint32_t>(i));
    }
    appendGrouped(draws, order_, true, shadow_[c]);
  }
}

}  // namespace platform
