/*
 * Feeds small draw lists to DrawBatcher and checks the opaque, transparent, outline and shadow
 * batches that come out. The two resolver functions answer its handle lookups, so slots in a batch
 * can be read as mesh and texture numbers. The fixture's build() runs prepare() and then build()
 * on one list. Shadow tests call prepare() themselves beforehand, and where cascades depend on
 * caster bounds those bounds are read from the batcher after that call.
 */
#include "platform/render/DrawBatcher.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace platform {
namespace {

// Meshes 1..3 are live spheres of radius 0.5; anything else is stale. Mesh 3 has simpler levels
// 4 (under 40 pixels) and 5 (under 10 pixels).
bool resolveMesh(MeshHandle handle, DrawBatcher::MeshInfo& info) {
  // Generation 1 is the live one, so a handle with a known index but another generation fails here
  // just like an unknown index.
  if (handle.index < 1 || handle.index > 3 || handle.generation != 1) return false;
  info = {};
  info.slot = handle.index;
  info.bounds = {glm::vec3(0.0f), 0.5f};
  if (handle.index == 3) {
    // The two arrays pair up by position: slot 4 goes with 40 pixels, slot 5 with 10.
    info.simpler = {4, 5};
    info.belowPixels = {40.0f, 10.0f};
  }
  return true;
}

// One world unit at one unit of depth covers 600 pixels: a radius of 0.5 covers 300 / depth.
constexpr float kPixelsPerUnit = 600.0f;
std::uint32_t resolveTexture(TextureHandle handle) {
  return handle.index;
}

MeshDraw drawAt(std::uint32_t mesh, glm::vec3 position, ShaderKind shader = ShaderKind::Standard,
                std::uint32_t texture = 0) {
  MeshDraw d;
  d.mesh = {mesh, 1};
  d.model = glm::translate(glm::mat4(1.0f), position);
  d.material.shader = shader;
  // Texture 0 is paired with generation 0 and other textures with generation 1.
  d.material.texture = {texture, texture == 0 ? 0u : 1u};
  return d;
}

class DrawBatcherTest : public ::testing::Test {
 protected:
  // Camera at the origin looking along +z, 100 units deep.
  void build(const std::vector<MeshDraw>& draws, const std::vector<ShadowCascade>& cascades = {}) {
    CameraView camera;
    camera.farPlane = 100.0f;
    const Frustum view = Frustum::fromMatrix(projectionMatrix(camera, 1.0f) *
                                             viewMatrix(camera.position, camera.rotation));
    // prepare() must see the same list and resolvers as the build that follows.
    batcher.prepare(draws, resolveMesh, resolveTexture);
    batcher.build(draws, view, camera.position, {0, 0, 1}, kPixelsPerUnit, cascades);
  }
  // Mesh slots of every batch, in order.
  static std::vector<std::uint32_t> slots(const std::vector<DrawBatch>& batches) {
    std::vector<std::uint32_t> result;
    for (const DrawBatch& b : batches)
      result.push_back(b.meshSlot);
    return result;
  }
  DrawBatcher batcher;
};

TEST_F(DrawBatcherTest, OpaqueDrawsOfOneMeshAndTextureShareOneBatchWhateverTheirColour) {
  std::vector<MeshDraw> draws;
  for (int i = 0; i < 500; ++i) {
    // Odd and even draws alternate between meshes 2 and 1, 250 of each, so batching has to gather
    // draws that are not neighbours. Depths run from 20 to 69.9, within the far plane of 100.
    draws.push_back(drawAt(1 + i % 2, {static_cast<float>(i % 10) - 5.0f, 0.0f, 20.0f + i * 0.1f}));
    draws.back().material.color = glm::vec4(static_cast<float>(i % 7) / 7.0f);
  }
  // Mesh 1 again, but texture 5 keeps it out of the batch of 250.
  draws.push_back(drawAt(1, {0, 0, 10}, ShaderKind::Standard, 5));
  build(draws);
  ASSERT_EQ(batcher.opaque().size(), 3u);  // mesh 1, mesh 2, mesh 1 textured
  EXPECT_EQ(batcher.opaque()[0].instanceCount, 250u);
  EXPECT_EQ(batcher.opaque()[1].instanceCount, 250u);
  EXPECT_EQ(batcher.opaque()[2].textureSlot, 5u);
  // Each instance keeps its own draw's matrix and colour, in list order within its batch.
  const DrawBatch& second = batcher.opaque()[1];
  // draws[1] is the first draw of mesh 2, since i = 1 gives 1 + 1 % 2 = 2. It must therefore be
  // the first instance of the second batch.
  const InstanceData& firstOfMesh2 = batcher.instances()[second.firstInstance];
  EXPECT_EQ(firstOfMesh2.model, draws[1].model);
  EXPECT_EQ(firstOfMesh2.color, draws[1].material.color);
}

TEST_F(DrawBatcherTest, TransparentDrawsComeBackToFront) {
  const std::vector<MeshDraw> draws = {
      drawAt(1, {0, 0, 5}, ShaderKind::UnlitAlphaWithFade),
      drawAt(1, {0, 0, 30}, ShaderKind::UnlitAlphaWithFade),
      drawAt(2, {0, 0, 12}, ShaderKind::UnlitAlphaWithFade),
      drawAt(2, {0, 0, 15}, ShaderKind::UnlitAlphaWithFade),
  };
  build(draws);
  std::vector<float> depths;
  for (const DrawBatch& batch : batcher.transparent()) {
    for (std::uint32_t i = 0; i < batch.instanceCount; ++i) {
      // Column 3 of the matrix holds the translation, and with the camera at the origin looking
      // along +z its z is the depth.
      depths.push_back(batcher.instances()[batch.firstInstance + i].model[3].z);
    }
  }
  // Sorted by depth the meshes run 1, 2, 2, 1. Joining the two mesh 1 draws would save a batch but
  // break the blending order.
  EXPECT_EQ(depths, (std::vector<float>{30, 15, 12, 5}));
  // The two mesh-2 draws are neighbours in that order, so they share a batch.
  EXPECT_EQ(batcher.transparent().size(), 3u);
  EXPECT_TRUE(batcher.opaque().empty());
}

TEST_F(DrawBatcherTest, OutlineShellsBatchByMeshApartFromTheLitPassAndNeverCast) {
  CameraView camera;
  ShadowSettings settings;
  // Zero cascades still gives one shadow list, as the size check below expects.
  settings.cascades = 0;
  std::vector<MeshDraw> draws;
  for (int i = 0; i < 40; ++i) {
    draws.push_back(drawAt(1 + i % 2, {i * 0.1f, 0, 10}, ShaderKind::Outline));
    draws.back().material.color = {1, 0, 0, 1};
  }
  draws.push_back(drawAt(1, {0, 0, 12}));
  batcher.prepare(draws, resolveMesh, resolveTexture);
  // The cascades are fitted with caster bounds, which exist once prepare() has seen the draws.
  const auto cascades =
      computeShadowCascades(camera, 1.0f, settings, {0, -1, 0.2f}, batcher.casterBounds());
  build(draws, cascades);
  EXPECT_EQ(slots(batcher.outline()), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(batcher.outline()[0].instanceCount, 20u);
  EXPECT_EQ(slots(batcher.opaque()), std::vector<std::uint32_t>{1});
  EXPECT_TRUE(batcher.transparent().empty());
  ASSERT_EQ(batcher.shadow().size(), 1u);
  ASSERT_EQ(batcher.shadow()[0].size(), 1u);
  EXPECT_EQ(batcher.shadow()[0][0].instanceCount, 1u);  // the lit sphere alone
}

TEST_F(DrawBatcherTest, DrawsOutsideTheViewOrWithAStaleMeshAreCulled) {
  // One draw is visible, one lies behind the camera, one is past the far plane at 100 and one has
  // an index resolveMesh does not know. The stale generation added below makes the fourth culled
  // draw.
  std::vector<MeshDraw> draws = {drawAt(1, {0, 0, 10}), drawAt(1, {0, 0, -10}),
                                 drawAt(1, {0, 0, 200}), drawAt(9, {0, 0, 10})};
  draws.push_back(drawAt(2, {0, 0, 10}));
  draws.back().mesh.generation = 2;  // slot reused since
  build(draws);
  EXPECT_EQ(batcher.culled(), 4);
  ASSERT_EQ(batcher.opaque().size(), 1u);
  EXPECT_EQ(batcher.opaque()[0].instanceCount, 1u);
}

TEST_F(DrawBatcherTest, ShadowCastersAreListedPerCascadeEvenOutsideTheView) {
  // The far plane matches the camera inside build(), so the cascades and the view frustum describe
  // the same camera.
  CameraView camera;
  camera.farPlane = 100.0f;
  ShadowSettings settings;
  settings.cascades = 2;
  settings.distance = 40.0f;
  std::vector<MeshDraw> draws = {
      drawAt(1, {0, 0, 3}),                                  // near: first cascade
      drawAt(1, {0, 0, 35}),                                 // far: second cascade
      drawAt(1, {0, 6, 2}),                                  // above the view: still casts
      drawAt(1, {0, 0, 5}, ShaderKind::UnlitAlphaWithFade),  // transparent: never casts
  };
  draws.push_back(drawAt(2, {0, 0, 4}));
  draws.back().castShadows = false;
  batcher.prepare(draws, resolveMesh, resolveTexture);
  const auto cascades =
      computeShadowCascades(camera, 1.0f, settings, {0, -1, 0.3f}, batcher.casterBounds());
  build(draws, cascades);
  ASSERT_EQ(batcher.shadow().size(), 2u);
  // Looks a caster up by its z. The draws use 3, 35, 2, 5 and 4, so z alone tells them apart.
  auto casts = [&](std::size_t cascade, float z) {
    for (const DrawBatch& b : batcher.shadow()[cascade]) {
      for (std::uint32_t i = 0; i < b.instanceCount; ++i) {
        if (batcher.instances()[b.firstInstance + i].model[3].z == z) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(casts(0, 3));
  // z = 2 is the sphere 6 units up, which the view frustum leaves out but the first cascade must
  // keep.
  EXPECT_TRUE(casts(0, 2));
  EXPECT_FALSE(casts(0, 35));
  EXPECT_TRUE(casts(1, 35));
  EXPECT_FALSE(casts(0, 5) || casts(1, 5));
  EXPECT_FALSE(casts(0, 4) || casts(1, 4));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST_F(DrawBatcherTest, SmallDrawsTakeSimplerLevelsAndShadowsTheSimplest) {
  struct Case {
    float depth;
    std::uint32_t slot;
  };
  // 300 / depth pixels: 60 at 5, 20 at 15, 6 at 50.
  for (const Case c : {Case{5, 3}, Case{15, 4}, Case{50, 5}}) {
    SCOPED_TRACE(c.depth);
    CameraView camera;
    ShadowSettings settings;
    settings.distance = 80.0f;
    settings.cascades = 0;
    const std::vector<MeshDraw> draws = {drawAt(3, {0, 0, c.depth})};
    batcher.prepare(draws, resolveMesh, resolveTexture);
    const auto cascades = computeShadowCascades(camera, 1.0f, settings, {0, -1, 0.2f});
    build(draws, cascades);
    EXPECT_EQ(slots(batcher.opaque()), std::vector<std::uint32_t>{c.slot});
    ASSERT_EQ(batcher.shadow().size(), 1u);
    // The shadow list takes slot 5 at each depth, even at 5 units, where the view draws the full
    // mesh.
    EXPECT_EQ(slots(batcher.shadow()[0]), std::vector<std::uint32_t>{5});
  }
}

}  // namespace
}  // namespace platform
