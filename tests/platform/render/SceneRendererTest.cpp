// What the scene renderer gathers from a scene: which objects draw, which carry the damage outline,
// which sliders become bars in the world, whatever the order of an object's components.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/scene/SceneRendering.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "tests/platform/render/SharedRenderer.h"

namespace platform {
namespace {

constexpr glm::ivec2 kSize{320, 180};

class SceneRendererTest
    : public testing_support::WithSharedRenderer<::testing::Test, kSize.x, kSize.y> {
 protected:
  void SetUp() override {
    if (!haveRenderer()) GTEST_SKIP() << skipMessage();
    GameObject& camera = scene.createObject("Main Camera");
    camera.setTag("MainCamera");
    camera.transform().localPosition = {0.0f, 3.0f, -10.0f};
    camera.addComponent<Camera>().cullingMask = ~(1 << kHiddenLayer);
  }

  GameObject& withMesh(const std::string& name, const std::string& mesh,
                       Transform* parent = nullptr) {
    GameObject& object = scene.createObject(name, parent);
    object.addComponent<MeshRenderer>().mesh = mesh;
    return object;
  }

  static constexpr int kHiddenLayer = 9;
  Scene scene{"Scene renderer test"};
};

TEST_F(SceneRendererTest, GathersWhatIsShownWithOutlinesAndWorldBars) {
  // A unit whose outline comes after its mesh renderer: the body and its arm both get a shell.
  GameObject& unit = withMesh("Unit", "Capsule");
  unit.addComponent<ModelOutline>();
  withMesh("Arm", "sphere", &unit.transform());
  // Its outline turned off on a second unit: no shell.
  GameObject& calm = withMesh("Calm", "cube");
  calm.addComponent<ModelOutline>().setEnabled(false);
  // Not drawn: an inactive object, a layer the camera leaves out, a mesh nobody knows.
  withMesh("Asleep", "cube").setActive(false);
  withMesh("Hidden", "cube").layer = kHiddenLayer;
  withMesh("Teapot", "teapot");
  // A health bar in the world, and a slider on a canvas that belongs to the UI.
  scene.createObject("Health").addComponent<ui::Slider>();
  GameObject& canvas = scene.createObject("Canvas");
  canvas.addComponent<ui::Canvas>();
  scene.createObject("Volume", &canvas.transform()).addComponent<ui::Slider>();

  SceneRenderer sceneRenderer(*renderer);
  for (int frame = 0; frame < 2; ++frame) {  // the second build reads what the first one learnt
    const RenderFrame& built = sceneRenderer.build(scene, kSize);
    const SceneFrameStats& stats = sceneRenderer.stats();
    EXPECT_EQ(stats.meshes, 3) << "frame " << frame;
    EXPECT_EQ(stats.outlines, 2) << "frame " << frame;
    EXPECT_EQ(stats.bars, 1) << "frame " << frame;
    ASSERT_EQ(built.meshes.size(), 5u);
    int shells = 0;
    for (const MeshDraw& draw : built.meshes)
      shells += draw.material.shader == ShaderKind::Outline ? 1 : 0;
    EXPECT_EQ(shells, 2);
    EXPECT_EQ(built.meshes.front().mesh, renderer->primitive(Primitive::Capsule));
  }
}

TEST_F(SceneRendererTest, ARendererWithALocalPoseDrawsWhereTheSameChildObjectDrew) {
  // A joint turned and scaled under a moved root, as a unit's shoulder hangs in its model.
  auto joint = [&](const char* name) -> GameObject& {
    GameObject& root = scene.createObject(name);
    root.transform().localPosition = {1.5f, 0.0f, 2.0f};
    root.transform().setLocalEulerAngles({0.0f, 37.0f, 0.0f});
    root.transform().localScale = Vec3(1.3f);
    root.addComponent<ModelOutline>();
    GameObject& shoulder = scene.createObject("Shoulder", &root.transform());
    shoulder.transform().localPosition = {0.38f, 1.32f, 0.0f};
    shoulder.transform().setLocalEulerAngles({-20.0f, 0.0f, 0.0f});
    return shoulder;
  };
  const Vec3 position{0.0f, -0.55f, 0.3f};
  const Quat rotation = quatFromEuler({90.0f, 0.0f, 0.0f});
  const Vec3 scale{0.12f, 0.35f, 0.12f};
  // The part as an object of its own under the joint …
  GameObject& child = withMesh("Club", "cylinder", &joint("Apart").transform());
  child.transform().localPosition = position;
  child.transform().localRotation = rotation;
  child.transform().localScale = scale;
  // … and folded into the joint as a renderer with the same pose.
  MeshRenderer& folded = joint("Folded").addComponent<MeshRenderer>();
  folded.mesh = "cylinder";
  folded.localPosition = position;
  folded.localRotation = rotation;
  folded.localScale = scale;

  SceneRenderer sceneRenderer(*renderer);
  const RenderFrame& built = sceneRenderer.build(scene, kSize);
  ASSERT_EQ(built.meshes.size(), 4u);  // each part and its outline shell
  for (std::size_t i = 0; i < 2; ++i) {
    const MeshDraw& apart = built.meshes[i];
    const MeshDraw& together = built.meshes[i + 2];
    EXPECT_EQ(apart.mesh, together.mesh);
    EXPECT_EQ(apart.material.shader, together.material.shader);
    // The same product in the same order: the very same floats, so the very same pixels.
    EXPECT_EQ(apart.model, together.model) << "draw " << i;
  }
  EXPECT_NE(built.meshes[0].model, glm::mat4(1.0f));
}

}  // namespace
}  // namespace platform
