// What the settings change in the picture: the scene renderer draws a small field through the
// settings menu's choices, so a setting that never reaches the renderer shows here.

#include <cmath>
#include <memory>

#include "game/data/StoreKeys.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/CameraMath.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SceneRenderer.h"
#include "tests/app/PictureChecks.h"
#include "tests/game/camera/SettingsMenuFixture.h"
#include "tests/platform/render/SharedRenderer.h"

using namespace camera_test;

namespace {

constexpr glm::ivec2 kSize{1280, 720};  // the fixture's screen, so clicks land on the controls

// A block on grey ground under a sun low behind it, so its shadow falls towards the camera; a
// cloud of sparks beside it; the settings menu.
const char* kFieldScene = R"({
  "objects": [
    { "name": "Main Camera", "tag": "MainCamera", "position": [0, 8, -12], "rotation": [32, 0, 0],
      "components": [ { "type": "Camera" }, { "type": "CamController" } ] },
    { "name": "Sun", "rotation": [45, 150, 0], "components": [ { "type": "Light" } ] },
    { "name": "Look", "components": [ { "type": "RenderSettings", "ambient": [0.3, 0.3, 0.3, 1] } ] },
    { "name": "Ground", "position": [0, -0.1, 0], "scale": [40, 0.2, 40],
      "components": [ { "type": "MeshRenderer", "mesh": "cube", "castShadows": false,
                        "materials": [ { "color": [0.6, 0.6, 0.6, 1] } ] } ] },
    { "name": "Block", "position": [0, 1, 0], "scale": [2, 2, 2],
      "components": [ { "type": "MeshRenderer", "mesh": "cube",
                        "materials": [ { "color": [0.9, 0.9, 0.9, 1] } ] } ] },
    { "name": "Sparks", "position": [-5, 1, 2],
      "components": [ { "type": "ParticleSystem", "emissionRate": 240, "startLifetime": 20,
                        "startSpeed": 0.3, "startSize": 0.2, "shapeRadius": 1 } ] },
    { "name": "Settings", "prefab": "SettingsMenu" }
  ]
})";

// What one picture of the field showed.
struct Look {
  Image image;
  RenderFrame frame;
  int particlesDrawn = 0;
  int particlesLive = 0;
  RendererSettings drawnWith;
};

class SettingsLookTest
    : public testing_support::WithSharedRenderer<SettingsMenuFixture, kSize.x, kSize.y> {
 protected:
  void SetUp() override {
    SettingsMenuFixture::SetUp();
    if (!haveRenderer()) GTEST_SKIP() << skipMessage();
    renderer->setSettings(RendererSettings{});
    load(kFieldScene);
    frames(60);  // the menu's first start, and a second of sparks
  }

  /// Draws the field as the game would now and keeps the picture as `name`.
  Look draw(const std::string& name) {
    SceneRenderer sceneRenderer(*renderer);
    Look look;
    look.frame = sceneRenderer.build(*scene, kSize);
    renderer->render(look.frame);
    look.image = renderer->readPixels();
    look.particlesDrawn = sceneRenderer.stats().particles;
    look.particlesLive = static_cast<int>(component<ParticleSystem>("Sparks").particles().size());
    look.drawnWith = renderer->settings();
    pictures::keep(look.image, "settings-" + name);
    return look;
  }
  /// Brightness of the ground where the block's shadow falls and of ground the sun reaches.
  std::pair<float, float> shadowedAndLitGround(const Look& look) {
    // Ground hit by the sun ray through a point inside the block, in front of the block.
    const Vec3 sun = object("Sun").transform().forward();
    const Vec3 inBlock{0.0f, 1.6f, 0.0f};
    const Vec3 shadowed = inBlock + sun * (inBlock.y / -sun.y);
    EXPECT_LT(shadowed.z, -1.1f) << "the shadow point lies in front of the block";
    // Lit ground as far away beside it, clear of the shadow and of the sun's highlight.
    return {groundBrightness(look, shadowed),
            groundBrightness(look, shadowed + Vec3(4.0f, 0.0f, 0.0f))};
  }
  float groundBrightness(const Look& look, Vec3 world) {
    const auto p = worldToScreen(look.frame.camera, kSize, world);
    EXPECT_TRUE(p.has_value());
    const glm::ivec2 pixel = p ? glm::ivec2(*p) : glm::ivec2(0);
    // A 5 × 5 patch: one pixel may sit on a shadow texel's edge.
    glm::vec3 sum(0.0f);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        sum += pictures::rgb(look.image, pixel.x + dx, pixel.y + dy);
    const glm::vec3 c = sum / 25.0f;
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
  }
  /// Picks a quality level in the menu and closes it again, as a player does.
  void pickQuality(int level) {
    openMenu();
    choose(kGeneral + "Quality", level);
    closeMenu();
  }
};

TEST_F(SettingsLookTest, QualityLevelsChangeShadowsAndSparksDrawnAndKeepThePlayersChoices) {
  pickQuality(5);
  const Look ultra = draw("ultra");
  pickQuality(0);
  const Look veryLow = draw("very-low");

  const auto [ultraShadow, ultraLit] = shadowedAndLitGround(ultra);
  EXPECT_LT(ultraShadow, 0.75f * ultraLit) << "the block's shadow on the ground";
  const auto [lowShadow, lowLit] = shadowedAndLitGround(veryLow);
  EXPECT_NEAR(lowShadow, lowLit, 0.03f) << "no shadows at the lowest level";
  EXPECT_LT(veryLow.particlesDrawn, ultra.particlesDrawn / 2);

  // What the first start stored: the level's reset of these is undone by the player's choices.
  const int samples = prefs().getInt(game::StoreKeys::kAntiAliasing);
  const int textures = prefs().getInt(game::StoreKeys::kTextureQuality);
  const int cascades = 2 * prefs().getInt(game::StoreKeys::kShadowCascades);
  struct Case {
    const char* level;
    const Look& look;
    RenderQuality preset;
  };
  // level        picture   the level as it comes
  const Case cases[] = {{"Ultra", ultra, RenderQuality::preset(5)},
                        {"Very Low", veryLow, RenderQuality::preset(0)}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.look.frame.shadows.enabled, c.preset.shadows) << c.level;
    EXPECT_EQ(c.look.frame.shadows.mapResolution, c.preset.shadowResolution) << c.level;
    ASSERT_GT(c.look.particlesLive, 100) << c.level;
    EXPECT_NEAR(c.look.particlesDrawn, c.preset.particleScale * c.look.particlesLive, 1.0f)
        << c.level;
    EXPECT_EQ(c.look.drawnWith.msaaSamples, samples) << c.level;
    EXPECT_EQ(c.look.drawnWith.textureReduction, textures) << c.level;
    EXPECT_EQ(c.look.frame.shadows.cascades, cascades) << c.level;
  }
}

TEST_F(SettingsLookTest, ThePlayersOwnChoicesReachThePictureOverAQualityLevel) {
  openMenu();
  choose(kGeneral + "Anti-aliasing", 1);
  choose(kGeneral + "Texture quality", 2);
  page("Lighting");
  choose(kLighting + "Shadow cascades", 0);
  page("General");
  choose(kGeneral + "Quality", 4);
  closeMenu();
  const Look look = draw("own-choices");

  EXPECT_EQ(look.drawnWith.msaaSamples, 2);
  EXPECT_EQ(look.drawnWith.textureReduction, 2);
  EXPECT_EQ(look.frame.shadows.cascades, 0) << "one shadow map";
  const auto [shadow, lit] = shadowedAndLitGround(look);
  EXPECT_LT(shadow, 0.75f * lit) << "a single map still shadows the ground";
}

TEST_F(SettingsLookTest, BrightnessLightsWhatTheSunMisses) {
  const auto shadowAt = [this](float fraction, const std::string& name) {
    openMenu();
    page("Lighting");
    slide(kLighting + "Brightness", fraction);
    closeMenu();
    const Look look = draw(name);
    const float v = slider(kLighting + "Brightness").value();
    EXPECT_EQ(look.frame.ambient, glm::vec3(v)) << name;
    return shadowedAndLitGround(look).first;
  };
  const float dim = shadowAt(0.1f, "dim");
  const float bright = shadowAt(0.9f, "bright");
  EXPECT_GT(bright, dim + 0.15f);
}

}  // namespace
