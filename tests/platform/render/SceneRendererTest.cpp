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

}  // namespace
}  // namespace platform
