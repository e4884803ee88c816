// Materials and outline colours of copied renderers: the copies of a prefab share one block until
// one of them is changed, and a scene file reads and dumps its renderers as it wrote them.

#include <gtest/gtest.h>

#include <vector>

#include "platform/assets/SceneFile.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/scene/SceneRendering.h"

namespace platform {
namespace {

constexpr Color kRed{0.9f, 0.1f, 0.1f, 1.0f};
constexpr Color kGreen{0.1f, 0.9f, 0.1f, 1.0f};

TEST(SharedMaterialsTest, CopiesShareOneBlockAndAWriteUnSharesOnlyTheWrittenCopy) {
  registerRenderSceneComponents();
  Scene scene{"Shared materials"};
  GameObject& prefab = scene.createObject("Soldier");
  prefab.addComponent<MeshRenderer>().materials.assign({MaterialSlot{"Standard", kRed, "", ""}});
  prefab.addComponent<ModelOutline>();
  std::vector<MeshRenderer*> copies;
  for (int i = 0; i < 3; ++i)
    copies.push_back(scene.instantiate(prefab).getComponent<MeshRenderer>());
  const MeshRenderer& original = *prefab.getComponent<MeshRenderer>();
  for (const MeshRenderer* copy : copies) {
    EXPECT_TRUE(copy->materials.sharesWith(original.materials));
    EXPECT_TRUE(copy->gameObject().getComponent<ModelOutline>()->colors.sharesWith(
        prefab.getComponent<ModelOutline>()->colors));
  }
  // Two new renderers start on the same default block too.
  EXPECT_TRUE(MeshRenderer{}.materials.sharesWith(MeshRenderer{}.materials));

  copies[1]->material().color = kGreen;
  EXPECT_FALSE(copies[1]->materials.sharesWith(original.materials));
  EXPECT_EQ(copies[1]->materials.front().color, kGreen);
  for (const MeshRenderer* other : {&original, static_cast<const MeshRenderer*>(copies[0]),
                                    static_cast<const MeshRenderer*>(copies[2])}) {
    EXPECT_EQ(other->materials.front().color, kRed);
  }
  EXPECT_TRUE(copies[0]->materials.sharesWith(copies[2]->materials));
  // Its block is its own now: the next write changes it in place and nobody else.
  MaterialSlot* own = &copies[1]->material();
  copies[1]->material().shader = "Unlit/UnlitAlphaWithFade";
  EXPECT_EQ(own, &copies[1]->materials.front());
  EXPECT_EQ(copies[0]->materials.front().shader, "Standard");
}

TEST(SharedMaterialsTest, InternedListsOfEqualItemsShareOneBlock) {
  SharedList<Color> a, b, c;
  a.intern({kRed, kGreen});
  b.intern({kRed, kGreen});
  c.intern({kGreen});
  EXPECT_TRUE(a.sharesWith(b));
  EXPECT_FALSE(a.sharesWith(c));
  b.edit()[0] = kGreen;  // a write un-shares the interned block too
  EXPECT_EQ(a[0], kRed);
  EXPECT_FALSE(a.sharesWith(b));
}

TEST(SharedMaterialsTest, ASceneFileReadsAndDumpsItsRenderersAsWritten) {
  registerRenderSceneComponents();
  const Json renderer = Json::parse(R"({
    "type": "MeshRenderer", "enabled": true, "mesh": "capsule", "castShadows": false,
    "label": "TeamBody", "localPosition": [0, 1, 0], "localRotation": [0, 0, 0],
    "localScale": [0.5, 0.5, 0.5],
    "materials": [{"shader": "Standard", "color": [0.5, 0.25, 1, 1], "texture": "", "pattern": ""},
                  {"shader": "Unlit/UnlitAlphaWithFade", "color": [1, 1, 1, 0.5],
                   "texture": "wood", "pattern": "sand"}]})");
  const Json document{
      {"objects", Json::array({{{"name", "Model"}, {"components", Json::array({renderer})}}})}};
  auto scene = SceneFile::buildScene("Round trip", document, "round-trip.scene.json");
  const Json dumped = SceneFile::dump(*scene)["objects"][0]["components"][0];
  for (const auto& [key, value] : renderer.items()) {
    ASSERT_TRUE(dumped.contains(key)) << key;
    EXPECT_EQ(dumped[key], value) << key;
  }
}

}  // namespace
}  // namespace platform
