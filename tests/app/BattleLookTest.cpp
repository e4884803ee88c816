// A battle from the real unit prefabs, seen up close through the scene renderer: what the player
// should see of it (both sides in their colours, health bars over hurt units, dust, blood, arrows)
// has to reach the picture, not only the frame description.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "game/battle/BattleSetup.h"
#include "platform/input/Input.h"
#include "platform/render/CameraMath.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SceneRenderer.h"
#include "tests/app/PictureChecks.h"
#include "tests/game/battle/BattleFixture.h"
#include "tests/platform/render/SharedRenderer.h"

namespace {

using namespace platform;
using testing_support::BattleFixture;

constexpr glm::ivec2 kSize{960, 540};

class BattleLookTest
    : public testing_support::WithSharedRenderer<::testing::Test, kSize.x, kSize.y> {
 protected:
  void SetUp() override {
    if (!haveRenderer()) GTEST_SKIP() << skipMessage();
    Input::instance().setScreenSize(kSize.x, kSize.y);
  }

  // Points the battlefield's camera from `eye` at `target`.
  static void aim(Scene& scene, glm::vec3 eye, glm::vec3 target) {
    GameObject* camera = scene.find("Main Camera");
    ASSERT_NE(camera, nullptr);
    camera->transform().localPosition = eye;
    camera->transform().localRotation = lookAlong(target - eye);
  }

  Image draw(const Scene& scene, SceneRenderer& sceneRenderer, const std::string& name) {
    renderer->render(sceneRenderer.build(scene, kSize));
    Image image = renderer->readPixels();
    pictures::keep(image, name);
    return image;
  }
};

TEST_F(BattleLookTest, CloseFightShowsBothSidesHealthBarsDustAndArrows) {
  BattleFixture battle(11);
  // Two small armies ten units apart, swordsmen in front of bowmen, close to the camera.
  for (int i = 0; i < 5; ++i) {
    const float z = -4.0f + 2.0f * static_cast<float>(i);
    battle.spawn("Swordsman", -5.0f, z, "Knight", 90.0f);
    battle.spawn("Bowman", -9.0f, z, "Knight", 90.0f);
    battle.spawn("EnemySwordsman", 5.0f, z, "Enemy", 270.0f);
    battle.spawn("EnemyBowman", 9.0f, z, "Enemy", 270.0f);
  }
  aim(battle.scene, {0.0f, 9.0f, -17.0f}, {0.0f, 0.5f, 0.0f});
  battle.simulate(3.5f);

  SceneRenderer sceneRenderer(*renderer);
  const Image image = draw(battle.scene, sceneRenderer, "battle-close");
  const RenderFrame& frame = sceneRenderer.frame();

  // The player's side (left of the camera) in blue, the enemy on the right in red.
  const pictures::Blob blue = pictures::find(image, pictures::isKnightBlue);
  const pictures::Blob red = pictures::find(image, pictures::isEnemyRed);
  ASSERT_GT(blue.pixels, 200);
  ASSERT_GT(red.pixels, 200);
  EXPECT_LT(blue.center.x, red.center.x);

  // Hurt units carry a bar above them, drawn in its fill colour from the bar's left end.
  ASSERT_FALSE(frame.bars.empty());
  int barsSeen = 0;
  for (const WorldBar& bar : frame.bars) {
    if (bar.fill < 0.2f) continue;
    const glm::vec3 right = frame.camera.rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 nearLeftEnd = bar.position - right * (bar.size.x * 0.4f);
    const auto p = worldToScreen(frame.camera, kSize, nearLeftEnd);
    if (p && pictures::near(image, glm::ivec2(*p), 2, glm::vec3(bar.fillColor), 0.12f)) ++barsSeen;
  }
  EXPECT_GT(barsSeen, 0) << frame.bars.size() << " bars in the frame, none on screen";

  // Running feet raise dust; arrows are in the air or stuck.
  EXPECT_GT(sceneRenderer.stats().particles, 0);
  int arrows = 0;
  for (const Transform* root : battle.scene.rootTransforms())
    arrows += root->gameObject().name.rfind("Arrow", 0) == 0 ? 1 : 0;
  EXPECT_GT(arrows, 0);

  // The melee from a step away fills the picture: each side covers many times the pixels it
  // did from afar (10 to 30 times here), still in its own colour.
  aim(battle.scene, {1.0f, 3.0f, -6.5f}, {0.0f, 1.2f, 0.0f});
  const Image melee = draw(battle.scene, sceneRenderer, "battle-melee");
  const pictures::Blob blueUpClose = pictures::find(melee, pictures::isKnightBlue);
  const pictures::Blob redUpClose = pictures::find(melee, pictures::isEnemyRed);
  EXPECT_GT(blueUpClose.pixels, 5 * blue.pixels) << blue.pixels << " from afar";
  EXPECT_GT(redUpClose.pixels, 5 * red.pixels) << red.pixels << " from afar";
}

TEST_F(BattleLookTest, DrawCallsDoNotGrowWithTheUnitsOfOneTroop) {
  // A block of swordsmen seen from high above, so every unit is about as far from the camera and
  // draws at the same level of detail: more of them must only mean more instances per call.
  auto drawCallsFor = [this](int units) {
    BattleFixture battle(3);
    game::spawnArmy(battle.scene, {{"Swordsman"}, units, {0, 0, 0}, 1.2f, 16, 90, "Knight"});
    aim(battle.scene, {0.0f, 70.0f, -1.0f}, {0.0f, 0.0f, 0.0f});
    battle.simulate(0.2f);
    SceneRenderer sceneRenderer(*renderer);
    renderer->render(sceneRenderer.build(battle.scene, kSize));
    EXPECT_GE(sceneRenderer.stats().meshes, units * 5) << units << " units";
    EXPECT_EQ(renderer->stats().culled, 0) << units << " units, not all in view";
    return renderer->stats().drawCalls;
  };
  const int few = drawCallsFor(32);
  const int many = drawCallsFor(256);
  EXPECT_EQ(many, few);
  EXPECT_LT(few, 32) << "a call per unit or more: the parts are not instanced";
}

}  // namespace
