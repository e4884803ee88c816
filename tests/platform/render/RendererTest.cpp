/*
 * Renders small frames through the real Renderer and checks the pixels, or the draw statistics,
 * that come back. Most tests start from plainFrame() or a shared scene, change one thing, call
 * render() and look up the pixel of a world point with pixelOf(). The renderer is shared by the
 * suite, so SetUp restores its settings, and several tests destroy the meshes and textures they
 * create. Comparisons leave a tolerance, or set one render against another, wherever lighting or
 * filtering may shift a value.
 */
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>

#include "platform/render/CameraMath.h"
#include "platform/render/TextContrast.h"
#include "tests/platform/render/RenderScenes.h"
#include "tests/platform/render/SharedRenderer.h"

namespace platform {
namespace {

// These numbers are also the template arguments of the shared renderer, so the picture size and
// the frames' viewport stay equal.
constexpr glm::ivec2 kSize{640, 360};

using scenes::draw;
using scenes::placed;

// Returns channels from 0 to 255 without alpha. Points outside the picture are clamped to the
// nearest edge pixel instead of reading past the array.
glm::vec3 rgbAt(const Image& image, glm::ivec2 p) {
  return glm::vec3(
      image.pixel(std::clamp(p.x, 0, image.width - 1), std::clamp(p.y, 0, image.height - 1)));
}
float luminance(glm::vec3 c) {
  // The weights add up to 1, so white gives 255. They are applied to the stored channel values
  // with no gamma decoding, which is enough for comparing two pixels.
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// A frame on a plain background: no sky, no fog, no shadow; camera at the origin looking along +z.
RenderFrame plainFrame(glm::vec4 background = {0, 0, 0, 1}) {
  // With sky, fog and shadows off, a pixel depends on the background and what the test adds, so
  // its value can be worked out by hand.
  RenderFrame frame;
  // pixelOf() projects with this viewport, so it has to match the size of the picture.
  frame.camera.viewport = kSize;
  frame.sky.enabled = false;
  frame.sky.clearColor = background;
  frame.fog.enabled = false;
  frame.shadows.enabled = false;
  return frame;
}

// One GL context and renderer for the whole suite: contexts are slow to make on llvmpipe.
class RendererTest : public testing_support::WithSharedRenderer<::testing::Test, kSize.x, kSize.y> {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so the tests can use the renderer
    // pointer without checking it.
    if (!haveRenderer()) {
      GTEST_SKIP() << skipMessage()
                   << " (these tests need Mesa's llvmpipe or a GPU; SDL_VIDEODRIVER=offscreen)";
    }
    // Tests for multisampling and texture reduction change the settings, and the next test would
    // inherit them from the shared renderer.
    renderer->setSettings(RendererSettings{});
  }

  Image render(const RenderFrame& frame) {
    renderer->render(frame);
    // Reads the picture just drawn, so rendering and reading have to stay together in this order.
    return renderer->readPixels();
  }
  glm::ivec2 pixelOf(const RenderFrame& frame, glm::vec3 world) const {
    // Uses the same projection helper that the camera tests check, with the origin at the top left
    // as in Image. Flooring turns a position into the pixel that contains it.
    const auto p = worldToScreen(frame.camera, frame.camera.viewport, world);
    EXPECT_TRUE(p.has_value());
    // A point behind the camera is recorded as a failure, yet the test goes on with pixel (0, 0)
    // rather than reading an empty optional.
    return p ? glm::ivec2(glm::floor(glm::vec2(*p))) : glm::ivec2(0);
  }
};

// Ground, red and blue cubes
// ------------------------------------------------------------------------

TEST_F(RendererTest, GroundAndCubesShowSkyOnTopAndEachCubeInItsColour) {
  const RenderFrame frame = scenes::groundAndCubes(*renderer, kSize);
  const Image image = render(frame);
  ASSERT_EQ(image.width, kSize.x);
  ASSERT_EQ(image.height, kSize.y);
  // Screenshots keep every pixel: the picture comes back from its PNG file unchanged.
  const std::filesystem::path png =
      std::filesystem::path(::testing::TempDir()) /
      ("ironfield-render-cubes-" + std::to_string(::getpid()) + ".png");
  // The process id in the name keeps test processes that run side by side from overwriting each
  // other's file.
  ASSERT_TRUE(savePng(image, png));
  const std::optional<Image> reloaded = loadImage(png);
  // The file is removed before the checks on the loaded picture, so a failure there leaves nothing
  // behind.
  std::filesystem::remove(png);
  ASSERT_TRUE(reloaded.has_value());
  EXPECT_EQ(reloaded->width, image.width);
  EXPECT_EQ(reloaded->height, image.height);
  EXPECT_TRUE(reloaded->rgba == image.rgba) << "pixels changed on the way through the PNG";

  std::set<std::uint32_t> colours;
  // Takes one pixel in 97. The width of 640 is no multiple of 97, so the samples shift sideways
  // from row to row instead of following fixed columns.
  for (std::size_t i = 0; i < image.rgba.size(); i += 4 * 97) {
    // Packs red, green and blue into one integer so that the set counts distinct colours. Alpha is
    // left out.
    colours.insert(image.rgba[i] | image.rgba[i + 1] << 8 | image.rgba[i + 2] << 16);
  }
  EXPECT_GT(colours.size(), 50u) << "the picture is nearly uniform";

  // Sky across the top: light blue, bluer than it is red.
  for (int x = 0; x < kSize.x; x += 40) {
    const glm::vec3 sky = rgbAt(image, {x, 2});
    EXPECT_GT(sky.b, 170.0f) << "x " << x;
    EXPECT_GT(sky.b, sky.r + 20.0f) << "x " << x;
  }
  // The middle of each cube's front face.
  const glm::vec3 red = rgbAt(image, pixelOf(frame, scenes::kRedCube + glm::vec3(0, 0, -0.5f)));
  // Ratios between channels hold whatever the strength of the light, so retuning the sun does not
  // break this check.
  EXPECT_GT(red.r, 1.8f * red.g);
  EXPECT_GT(red.r, 1.8f * red.b);
  const glm::vec3 blue = rgbAt(image, pixelOf(frame, scenes::kBlueCube + glm::vec3(0, 0, -0.5f)));
  EXPECT_GT(blue.b, 1.8f * blue.r);
  EXPECT_GT(blue.b, 1.3f * blue.g);
  // The top faces look up at the sun; the front faces catch it only at a slant.
  const glm::vec3 redTop = rgbAt(image, pixelOf(frame, scenes::kRedCube + glm::vec3(0, 0.5f, 0)));
  EXPECT_GT(luminance(redTop), luminance(red));
}

TEST_F(RendererTest, EveryCascadeSettingShadowsTheGroundBesideTheCube) {
  struct Case {
    int cascades;
    ShadowProjection projection;
  };
  // The sun travels along (0.6, -1, 0.35): the top of the red cube shades this ground point.
  const glm::vec3 shaded = scenes::kRedCube + glm::vec3(0.9f, -0.5f, 0.4f);
  // Shadows fall toward +z and this point lies at z = -4, in front of both cubes, so it must stay
  // lit.
  const glm::vec3 open(0.0f, 0.0f, -4.0f);
  RenderFrame frame = scenes::groundAndCubes(*renderer, kSize);
  frame.shadows.enabled = false;
  // The same view without shadows is the yardstick. Comparing one pixel in both pictures cancels
  // out the ground colour and the light.
  const Image unshadowed = render(frame);
  frame.shadows.enabled = true;
  // Zero cascades must still cast a shadow. Two cascades appear with both projections.
  for (const Case c : {Case{0, ShadowProjection::StableFit}, Case{2, ShadowProjection::StableFit},
                       Case{4, ShadowProjection::StableFit}, Case{2, ShadowProjection::CloseFit}}) {
    SCOPED_TRACE(c.cascades);
    frame.shadows.cascades = c.cascades;
    frame.shadows.projection = c.projection;
    const Image image = render(frame);
    // Going back up the light from (-0.6, 0, 0.4), at height 1 the ray is at x = -0.6 - 0.6 = -1.2
    // and z = 0.4 - 0.35 = 0.05. That is inside the red cube's top, which spans x from -2 to -1.
    EXPECT_LT(luminance(rgbAt(image, pixelOf(frame, shaded))),
              0.75f * luminance(rgbAt(unshadowed, pixelOf(frame, shaded))));
    // Catches a shadow map that darkens surfaces nothing stands over.
    EXPECT_NEAR(luminance(rgbAt(image, pixelOf(frame, open))),
                luminance(rgbAt(unshadowed, pixelOf(frame, open))), 3.0f);
  }
}

TEST_F(RendererTest, AmbientLightBrightensTheFacesTheSunMisses) {
  RenderFrame frame = scenes::groundAndCubes(*renderer, kSize);
  // The sun comes from the left: the blue cube's right face sees only ambient light.
  frame.camera = scenes::lookingAt({6.0f, 3.0f, -6.0f}, scenes::kBlueCube, kSize);
  // The centre of the face at x = 2. Sunlight travels toward +x, the way this face points, so
  // direct light cannot reach it.
  const glm::vec3 rightFace = scenes::kBlueCube + glm::vec3(0.5f, 0.0f, 0.0f);
  frame.ambient = glm::vec3(0.2f);
  const float dim = luminance(rgbAt(render(frame), pixelOf(frame, rightFace)));
  frame.ambient = glm::vec3(0.8f);
  const float bright = luminance(rgbAt(render(frame), pixelOf(frame, rightFace)));
  // Sun, camera and colours stay the same, so the gain comes from the ambient term alone.
  EXPECT_GT(bright, dim + 20.0f);
}

TEST_F(RendererTest, FogTakesFarGeometryToTheFogColour) {
  RenderFrame frame = plainFrame();
  // Fog starts at 10 units and is complete at 100. The cube's near face is at 300 - 40 = 260, well
  // past the end.
  frame.fog = {true, {0.2f, 0.9f, 0.3f}, 10.0f, 100.0f};
  frame.meshes.push_back(draw(renderer->primitive(Primitive::Cube),
                              placed({0, 0, 300}, glm::vec3(80.0f)), {1, 0, 0, 1}));
  const glm::vec3 far = rgbAt(render(frame), kSize / 2);
  // The cube is pure red, so a red channel near 51 and a green one near 230 mean its own colour is
  // gone.
  EXPECT_NEAR(far.r, 0.2f * 255, 4.0f);
  EXPECT_NEAR(far.g, 0.9f * 255, 4.0f);
}

// Blending
// ---------------------------------------------------------------------------------------------

TEST_F(RendererTest, UnlitAlphaQuadBlendsOverWhatIsBehindIt) {
  RenderFrame frame = plainFrame({0, 0, 1, 1});
  // The quad faces -z, toward the camera, so it needs no turning to survive culling.
  frame.meshes.push_back(draw(renderer->primitive(Primitive::Quad), placed({0, 0, 5}, glm::vec3(2)),
                              {1, 0, 0, 0.5f}, ShaderKind::UnlitAlphaWithFade));
  const glm::vec3 c = rgbAt(render(frame), kSize / 2);
  // Half of 255 for red and for blue. The blend works on stored values, since mixing in linear
  // light would give about 188 instead.
  EXPECT_NEAR(c.r, 128.0f, 3.0f);
  EXPECT_NEAR(c.g, 0.0f, 1.0f);
  EXPECT_NEAR(c.b, 127.0f, 3.0f);
}

TEST_F(RendererTest, TransparentDrawsBlendFarthestFirstWhateverTheListOrder) {
  RenderFrame frame = plainFrame();
  const MeshHandle quad = renderer->primitive(Primitive::Quad);
  // Listed near first: drawn in list order the green would end up on top.
  frame.meshes.push_back(
      draw(quad, placed({0, 0, 4}, glm::vec3(2)), {1, 0, 0, 0.5f}, ShaderKind::UnlitAlphaWithFade));
  // The far quad is 4 wide at 6 units and the near one 2 wide at 4, so the green one shows around
  // the red one and both cover the centre.
  frame.meshes.push_back(
      draw(quad, placed({0, 0, 6}, glm::vec3(4)), {0, 1, 0, 0.5f}, ShaderKind::UnlitAlphaWithFade));
  const glm::vec3 c = rgbAt(render(frame), kSize / 2);
  // green ½ over black, then red ½ over that: (0.5, 0.25, 0)
  EXPECT_NEAR(c.r, 128.0f, 3.0f);
  // In list order the centre would be (0.25, 0.5, 0), with red and green swapped, so these two
  // checks tell the orders apart.
  EXPECT_NEAR(c.g, 64.0f, 3.0f);
}

// World-space bars and particles
// ----------------------------------------------------------------------

TEST_F(RendererTest, WorldBarFacesTheCameraAndFillsFromTheLeft) {
  RenderFrame frame = plainFrame();
  // The bar is 2 units wide around x = 0 and a quarter full, so green covers x from -1 to -0.5 and
  // red the rest up to 1.
  frame.bars.push_back({{0, 0, 5}, {2.0f, 0.4f}, 0.25f, {0, 1, 0, 1}, {1, 0, 0, 1}});
  const Image image = render(frame);
  const glm::vec3 filled = rgbAt(image, pixelOf(frame, {-0.75f, 0, 5}));
  const glm::vec3 empty = rgbAt(image, pixelOf(frame, {0.5f, 0, 5}));
  // Half the bar's height is 0.2, so 0.4 above its centre is background.
  const glm::vec3 outside = rgbAt(image, pixelOf(frame, {0, 0.4f, 5}));
  EXPECT_GT(filled.g, 250.0f);
  EXPECT_LT(filled.r, 5.0f);
  EXPECT_GT(empty.r, 250.0f);
  EXPECT_LT(empty.g, 5.0f);
  EXPECT_LT(luminance(outside), 1.0f);
}

TEST_F(RendererTest, AGroundPatternVariesTheColourAcrossAPlainGround) {
  // A large flat grey square seen from above: plain it is one shade, each pattern breaks it up
  // into ripples, patches or stones without turning it into another colour.
  // Mean brightness step between samples 3 pixels apart: the light changes smoothly across the
  // square, a pattern changes from one ripple, tuft or joint to the next.
  const auto roughness = [&](SurfacePattern pattern) {
    RenderFrame frame = plainFrame();
    frame.camera.position = {0, 40, 0};
    // The slight lean toward +z settles which way is up in the picture. Looking straight down
    // would leave that to lookAlong.
    frame.camera.rotation = lookAlong({0, -1, 0.001f});
    MeshDraw ground = draw(renderer->primitive(Primitive::Plane),
                           placed({0, 0, 0}, glm::vec3(8.0f)), {0.6f, 0.6f, 0.6f, 1.0f});
    ground.material.pattern = pattern;
    frame.meshes.push_back(ground);
    const Image image = render(frame);
    float steps = 0.0f;
    float sum = 0.0f;
    int n = 0;
    // The margins keep the samples, and their neighbours 3 pixels away, in the middle part of the
    // picture.
    for (int y = 60; y < kSize.y - 60; y += 3)
      for (int x = 200; x < kSize.x - 200; x += 3) {
        const float l = luminance(rgbAt(image, {x, y}));
        // Each sample is compared with its neighbour to the right and the one below, which is why
        // the sum is divided by 2n at the end.
        steps += std::abs(l - luminance(rgbAt(image, {x + 3, y}))) +
                 std::abs(l - luminance(rgbAt(image, {x, y + 3})));
        sum += l;
        ++n;
      }
    return std::pair(steps / static_cast<float>(2 * n), sum / static_cast<float>(n));
  };
  const auto [plainSteps, plainMean] = roughness(SurfacePattern::None);
  for (const SurfacePattern pattern : {SurfacePattern::SandRipples, SurfacePattern::Grass,
                                       SurfacePattern::Meadow, SurfacePattern::Flagstones}) {
    const auto [steps, mean] = roughness(pattern);
    // A plain ground may have steps close to 0, where ten times as much would still be tiny, so
    // one whole brightness level is added to the limit.
    EXPECT_GT(steps, 10.0f * plainSteps + 1.0f) << "pattern " << static_cast<int>(pattern);
    // The pattern may move brightness around but has to keep the average within a quarter of the
    // plain ground's.
    EXPECT_NEAR(mean, plainMean, 0.25f * plainMean) << "pattern " << static_cast<int>(pattern);
  }
}

TEST_F(RendererTest, AGroundShadowDarkensASoftDiscUnderItsUnit) {
  // Seen from above: the ground under the disc's centre is darker, at half its radius less so,
  // and beyond its radius the ground is as bright as without it.
  RenderFrame frame = plainFrame();
  frame.camera.position = {0, 12, 0};
  frame.camera.rotation = lookAlong({0, -1, 0.001f});
  frame.meshes.push_back(draw(renderer->primitive(Primitive::Plane),
                              placed({0, 0, 0}, glm::vec3(4.0f)), {0.8f, 0.8f, 0.8f, 1.0f}));
  const Image bare = render(frame);
  // Centre, radius 1.5 and strength 0.5. The bare picture is taken before this line so that the
  // two frames differ in nothing else.
  frame.groundShadows.push_back({{0, 0, 0}, 1.5f, 0.5f});
  const Image shaded = render(frame);
  // Gives how much darker the shadow made one pixel. Taking the difference at the same pixel
  // removes any slope in the sunlight.
  const auto drop = [&](glm::vec3 p) {
    const glm::ivec2 at = pixelOf(frame, p);
    return luminance(rgbAt(bare, at)) - luminance(rgbAt(shaded, at));
  };
  EXPECT_GT(drop({0, 0, 0}), 40.0f);
  // 0.75 is half the radius. The next check wants a smaller drop here than at the centre, which a
  // disc of even darkness would fail.
  EXPECT_GT(drop({0.75f, 0, 0}), 10.0f);
  EXPECT_LT(drop({0.75f, 0, 0}), drop({0, 0, 0}));
  // 1.8 and 2.0 are both beyond the radius of 1.5, one along x and one along z, so a stretched
  // disc would show up.
  EXPECT_LT(std::abs(drop({1.8f, 0, 0})), 1.5f);
  EXPECT_LT(std::abs(drop({0, 0, -2.0f})), 1.5f);
}

TEST_F(RendererTest, AFarWorldBarKeepsAReadableHeightUntilItWouldCoverItsNeighbours) {
  // A health bar 0.15 units tall shrinks with distance until it is 6 pixels of a 720-pixel screen
  // (here 3 of 360, from about 16 units away); it keeps that height by growing, but by no more
  // than 2.5 times, so from about 39 units on it shrinks again, and under 2 pixels it is not drawn.
  struct Case {
    float distance;
    bool drawn;
  };
  // With 3 pixels at 16 units, the bar is about 4 pixels at 12. At 20 it would be 2.4 and at 36
  // about 1.3, and both can grow to 3 within the limit of 2.5 times. At 120 it is 0.4, which grows
  // to 1 at most and is dropped.
  for (const Case c :
       {Case{12, true}, Case{20, true}, Case{36, true}, Case{120, false}, Case{400, false}}) {
    RenderFrame frame = plainFrame();
    frame.bars.push_back({{0, 0, c.distance}, {0.9f, 0.15f}, 1.0f, {0, 1, 0, 1}, {1, 0, 0, 1}});
    const Image image = render(frame);
    const glm::ivec2 centre = pixelOf(frame, {0, 0, c.distance});
    int lit = 0;
    // Counts the lit pixels of the column through the bar's centre, which gives its height on
    // screen. The small threshold also counts edges that are only partly covered.
    for (int y = 0; y < kSize.y; ++y)
      lit += luminance(rgbAt(image, {centre.x, y})) > 4.0f ? 1 : 0;
    if (!c.drawn) {
      EXPECT_EQ(lit, 0) << "at " << c.distance;
      continue;
    }
    // The upper limit catches a bar that grows too much, the lower one a bar that is left to
    // shrink.
    EXPECT_GE(lit, 3) << "at " << c.distance;
    EXPECT_LE(lit, 6) << "at " << c.distance;
    EXPECT_GT(rgbAt(image, centre).g, 100.0f) << "the fill shows at " << c.distance;
  }
}

TEST_F(RendererTest, ParticlesAreSoftDiscsOfTheirSize) {
  RenderFrame frame = plainFrame();
  // The size of 1 is the diameter, so the disc ends 0.5 units from its centre.
  frame.particles.push_back({{0, 0, 5}, 1.0f, {1, 1, 1, 1}});
  const Image image = render(frame);
  EXPECT_GT(luminance(rgbAt(image, pixelOf(frame, {0, 0, 5}))), 240.0f);
  const float halfway = luminance(rgbAt(image, pixelOf(frame, {0.25f, 0, 5})));
  // At half the radius the brightness has to lie between the full centre and the black outside,
  // which rules out a hard edge.
  EXPECT_GT(halfway, 60.0f);
  EXPECT_LT(halfway, 200.0f);
  // 0.55 is just past the edge, so a square or an oversized disc would fail here.
  EXPECT_LT(luminance(rgbAt(image, pixelOf(frame, {0.55f, 0, 5}))), 1.0f);
}

// UI
// -------------------------------------------------------------------------------------------------

UiElement rect(glm::vec2 position, glm::vec2 size, glm::vec4 color) {
  UiElement e;
  e.rect = {position, size};
  // The image has to exist before its colour can be set through it. No sprite is given, so the
  // rectangle is filled with the plain colour.
  e.image = UiImage{};
  e.image->color = color;
  return e;
}

UiElement label(glm::vec2 position, glm::vec2 size, const std::string& text, float px,
                TextAlignX alignX = TextAlignX::Left) {
  UiElement e;
  e.rect = {position, size};
  e.text = UiText{};
  e.text->text = text;
  e.text->pixelSize = px;
  e.text->color = {1, 1, 1, 1};
  e.text->alignX = alignX;
  return e;
}

// Bounding box (min, max inclusive) of pixels whose channel passes a threshold.
std::pair<glm::ivec2, glm::ivec2> brightBox(const Image& image, int channel, int threshold) {
  // The box starts inverted. If no pixel passes, high stays at -1, and callers test for that to
  // tell an empty picture from a wrong position.
  glm::ivec2 low(image.width, image.height);
  glm::ivec2 high(-1);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.pixel(x, y)[channel] > threshold) {
        low = glm::min(low, glm::ivec2(x, y));
        high = glm::max(high, glm::ivec2(x, y));
      }
    }
  }
  return {low, high};
}

TEST_F(RendererTest, UiRectCoversExactlyItsPixels) {
  RenderFrame frame = plainFrame();
  frame.ui.push_back(rect({10, 20}, {30, 40}, {0, 1, 0, 1}));
  const Image image = render(frame);
  const auto [low, high] = brightBox(image, 1, 128);
  // The far corner is inclusive: 10 + 30 - 1 = 39 and 20 + 40 - 1 = 59. One extra or missing row
  // or column fails the test.
  EXPECT_EQ(low, glm::ivec2(10, 20));
  EXPECT_EQ(high, glm::ivec2(39, 59));
}

TEST_F(RendererTest, TextContrastIsMeasuredAgainstWhatIsDrawnBehindAndOverTheText) {
  // The ratio is (lighter + 0.05) / (darker + 0.05), so white on black gives 1.05 / 0.05 = 21 and
  // equal colours give 1.
  EXPECT_NEAR(contrastRatio({0, 0, 0}, {1, 1, 1}), 21.0f, 0.01f);
  EXPECT_NEAR(contrastRatio({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}), 1.0f, 1e-4f);
  // White on a black panel, white on a pale panel, and white on black under a dark shade.
  RenderFrame frame = plainFrame();
  frame.ui.push_back(rect({0, 0}, {300, 60}, {0, 0, 0, 1}));
  frame.ui.push_back(label({10, 10}, {280, 40}, "Readable", 28));
  frame.ui.push_back(rect({0, 100}, {300, 60}, {0.9f, 0.9f, 0.85f, 1}));
  frame.ui.push_back(label({10, 110}, {280, 40}, "Faint", 28));
  frame.ui.push_back(rect({0, 200}, {300, 60}, {0, 0, 0, 1}));
  frame.ui.push_back(label({10, 210}, {280, 40}, "Shaded", 28));
  // Listed after the label, so it is drawn over it. At 0.8 opacity over white letters it leaves
  // them at about a fifth of full brightness.
  frame.ui.push_back(rect({0, 200}, {300, 60}, {0, 0, 0, 0.8f}));
  const std::vector<TextContrast> measured = measureTextContrast(*renderer, frame, kSize);
  // The rectangles carry no text and add no entries, and the three labels are reported in the
  // order of the list.
  ASSERT_EQ(measured.size(), 3u);
  EXPECT_EQ(measured[0].text, "Readable");
  EXPECT_GT(measured[0].ratio, 15.0f);
  EXPECT_LT(measured[1].ratio, 1.5f);
  EXPECT_LT(measured[2].ratio, 4.5f) << "the shade over it counts";
  // Guards against a ratio worked out from a handful of stray pixels.
  EXPECT_GT(measured[2].pixels, 50);
}

TEST_F(RendererTest, UiShapesAndTurnsCoverTheirOwnPixels) {
  // Each element alone on black: pixels (relative to the rectangle's top-left corner) that must be
  // green, and pixels inside the rectangle that must stay black.
  struct Case {
    const char* what;
    UiShape shape;
    glm::vec2 size;
    float degrees;
    std::vector<glm::ivec2> lit;
    std::vector<glm::ivec2> dark;
  };
  const std::vector<Case> cases = {
      {"disc", UiShape::Ellipse, {100, 100}, 0, {{50, 50}, {50, 3}, {3, 50}}, {{4, 4}, {96, 96}}},
      {"arrow pointing down",
       UiShape::Triangle,
       {100, 60},
       0,
       {{50, 2}, {5, 2}, {50, 55}},
       {{5, 55}, {95, 55}}},
      {"arrow turned to point up",
       UiShape::Triangle,
       {100, 60},
       180,
       {{50, 57}, {50, 5}},
       {{5, 5}, {95, 5}}},
      {"bar turned upright",
       UiShape::Rectangle,
       {120, 10},
       90,
       {{60, -50}, {60, 50}},
       {{5, 5}, {110, 5}}},
  };
  for (const Case& c : cases) {
    RenderFrame frame = plainFrame();
    // Leaves room above the rectangle, because the turned bar reaches 50 pixels and more over its
    // top edge.
    const glm::vec2 at{200, 130};
    UiElement e = rect(at, c.size, {0, 1, 0, 1});
    e.image->shape = c.shape;
    // Elements turn about their centre. The 120 × 10 bar has its centre at (60, 5), so after 90
    // degrees it covers x from 55 to 65 and y from -55 to 65.
    e.rotationDegrees = c.degrees;
    frame.ui.push_back(e);
    const Image image = render(frame);
    // 200 and 130 below repeat the value of `at`, so the two have to be changed together.
    for (const glm::ivec2 p : c.lit)
      EXPECT_GT(image.pixel(200 + p.x, 130 + p.y).g, 200) << c.what << " at " << p.x << ", " << p.y;
    for (const glm::ivec2 p : c.dark)
      EXPECT_LT(image.pixel(200 + p.x, 130 + p.y).g, 30) << c.what << " at " << p.x << ", " << p.y;
  }
}

TEST_F(RendererTest, UiFillAndSpriteUvsPickTheirPart) {
  // Left half red, right half blue.
  Image picture = Image::filled(2, 1, {255, 0, 0, 255});
  picture.setPixel(1, 0, {0, 0, 255, 255});
  TextureOptions sharp;
  // The picture is two pixels wide, so smooth sampling would mix red into the blue half and the
  // exact comparisons below would fail.
  sharp.smooth = false;
  sharp.mipmaps = false;
  const TextureHandle sprite = renderer->createTexture(picture, sharp);
  RenderFrame frame = plainFrame();
  UiElement rightHalf = rect({0, 0}, {100, 50}, {1, 1, 1, 1});
  rightHalf.image->sprite = sprite;
  // u from 0.5 to 1 selects the blue pixel, which then has to fill the element from edge to edge.
  rightHalf.image->uvRect = {0.5f, 0.0f, 1.0f, 1.0f};
  UiElement halfFilled = rect({0, 100}, {200, 50}, {0, 1, 0, 1});
  halfFilled.image->fill = 0.5f;
  frame.ui = {rightHalf, halfFilled};
  const Image image = render(frame);
  EXPECT_EQ(image.pixel(5, 25), glm::u8vec4(0, 0, 255, 255));
  EXPECT_EQ(image.pixel(95, 25), glm::u8vec4(0, 0, 255, 255));
  // Half of 200 pixels is 100, so column 99 is the last one filled and column 100 is still
  // background.
  EXPECT_EQ(image.pixel(99, 125), glm::u8vec4(0, 255, 0, 255));
  EXPECT_EQ(image.pixel(100, 125), glm::u8vec4(0, 0, 0, 255));
  // The renderer outlives this test, so the texture has to be given back by hand.
  renderer->destroyTexture(sprite);
}

TEST_F(RendererTest, TextLandsInsideItsMeasuredBox) {
  RenderFrame frame = plainFrame();
  frame.ui.push_back(label({100, 60}, {400, 40}, "Ironfield", 28));
  const Image image = render(frame);
  const glm::vec2 size = renderer->measureText("Ironfield", 28);
  // The label is white, so any one channel would find it. Red is used here.
  const auto [low, high] = brightBox(image, 0, 100);
  ASSERT_GE(high.x, 0) << "no text drawn";
  EXPECT_GE(low.x, 100);
  EXPECT_GE(low.y, 60);
  // One pixel of slack allows for a soft glyph edge beyond a measured size that is not a whole
  // number.
  EXPECT_LE(high.x, 100 + static_cast<int>(size.x) + 1);
  EXPECT_LE(high.y, 60 + static_cast<int>(size.y) + 1);
  // The upper bounds alone would accept tiny text, so the letters must also fill most of the
  // measured width.
  EXPECT_GT(high.x - low.x, 0.8f * size.x);
  EXPECT_GT(high.y - low.y, 0.4f * size.y);  // capital I from the cap height to the baseline
}

TEST_F(RendererTest, CentredTextIsCentredAndAnOutlineSurroundsIt) {
  RenderFrame frame = plainFrame();
  UiElement title = label({0, 150}, {640, 60}, "VICTORY", 40, TextAlignX::Center);
  title.text->alignY = TextAlignY::Middle;
  // Pure red letters and a pure blue outline land in separate channels, so each can be boxed on
  // its own.
  title.text->color = {1, 0, 0, 1};
  title.text->outline = TextEffect{{0, 0, 1, 1}, {2, 2}};
  frame.ui.push_back(title);
  const Image image = render(frame);
  const auto [redLow, redHigh] = brightBox(image, 0, 128);
  const auto [blueLow, blueHigh] = brightBox(image, 2, 128);
  ASSERT_GE(redHigh.x, 0);
  ASSERT_GE(blueHigh.x, 0) << "no outline drawn";
  // The rectangle runs from x = 0 to 640 and from y = 150 to 210, so its middle is (320, 180).
  EXPECT_NEAR((redLow.x + redHigh.x) * 0.5f, 320.0f, 3.0f);
  EXPECT_NEAR((redLow.y + redHigh.y) * 0.5f, 180.0f, 4.0f);
  // The outline reaches about two pixels past the letters all round.
  EXPECT_NEAR(redLow.x - blueLow.x, 2, 1);
  EXPECT_NEAR(blueHigh.x - redHigh.x, 2, 1);
  // The offset of (2, 2) must act as a width on both sides. A single shifted copy would put blue
  // past the letters to one side only.
  EXPECT_NEAR(redLow.y - blueLow.y, 2, 1);
}

// Instancing
// ----------------------------------------------------------------------------------------

TEST_F(RendererTest, DrawCallsDoNotGrowWithTheNumberOfCubesOfOneMaterial) {
  auto cubes = [&](int count) {
    RenderFrame frame = scenes::groundAndCubes(*renderer, kSize);
    // The ground is the first mesh groundAndCubes adds, so shrinking the list to one entry drops
    // both of its cubes.
    frame.meshes.resize(1);  // the ground only
    frame.camera = scenes::lookingAt({0, 30, -30}, {0, 0, 0}, kSize);
    // Rows of 25: 50 cubes make 2 rows and 500 make 20. Mesh and material are the same for all of
    // them, which is what lets them share a batch.
    for (int i = 0; i < count; ++i) {
      frame.meshes.push_back(
          draw(renderer->primitive(Primitive::Cube),
               placed({(i % 25) - 12.0f, 0.5f, (i / 25) - 10.0f}, glm::vec3(0.6f)),
               {0.8f, 0.7f, 0.2f, 1.0f}));
    }
    renderer->render(frame);
    return renderer->stats();
  };
  const RenderStats few = cubes(50);
  const RenderStats many = cubes(500);
  // 500 cubes and the ground. A draw counts once here although it is also drawn into the shadow
  // cascades.
  EXPECT_EQ(many.instances, 501);
  // Two meshes in three passes make six calls, and the sky is the seventh.
  EXPECT_EQ(many.drawCalls, few.drawCalls);
  // ground + cubes in the view and in each of two cascades, plus the sky
  EXPECT_LE(many.drawCalls, 7);
}

TEST_F(RendererTest, DrawCallsDoNotGrowWithTheNumberOfUnits) {
  const RenderFrame small = scenes::battlefield(*renderer, 200, {1280, 720});
  renderer->render(small);
  // Copied out before the next render, which replaces the statistics.
  const int smallCalls = renderer->stats().drawCalls;
  const RenderFrame large = scenes::battlefield(*renderer, 1000, {1280, 720});
  renderer->render(large);
  EXPECT_EQ(renderer->stats().drawCalls, smallCalls);
  // 1000 figures of six parts and the ground are 6001 draws, so some may be culled, but most have
  // to be on screen for the comparison to mean anything.
  EXPECT_GT(renderer->stats().instances, 5000);
}

TEST_F(RendererTest, SmallSpheresDrawWithSimplerMeshesUntilTheSimplerOneIsGone) {
  auto trianglesAt = [&](MeshHandle mesh, float depth) {
    RenderFrame frame = plainFrame();
    frame.meshes.push_back(draw(mesh, placed({0, 0, depth}), {1, 1, 1, 1}));
    renderer->render(frame);
    // One mesh and no sky or shadows, so the count is that of the detail level chosen for it.
    return renderer->stats().triangles;
  };
  const MeshHandle sphere = renderer->primitive(Primitive::Sphere);
  // Built-in spheres come with simpler levels already set, with no setLod call in this test.
  EXPECT_LT(trianglesAt(sphere, 60.0f), trianglesAt(sphere, 2.0f) / 4);

  const MeshHandle detailed = renderer->createMesh(makeSphere(0.5f, 32, 24));
  const MeshHandle coarse = renderer->createMesh(makeSphere(0.5f, 6, 4));
  // The coarse mesh takes over once the sphere is smaller than 20 pixels on screen, which holds at
  // a depth of 60 but not at 2.
  renderer->setLod(detailed, coarse, 20.0f);
  const long long near = trianglesAt(detailed, 2.0f);
  EXPECT_EQ(near, static_cast<long long>(makeSphere(0.5f, 32, 24).triangleCount()));
  EXPECT_EQ(trianglesAt(detailed, 60.0f),
            static_cast<long long>(makeSphere(0.5f, 6, 4).triangleCount()));
  renderer->destroyMesh(coarse);
  // With the coarse mesh gone, its stale handle must be passed over and the detailed mesh drawn
  // again, rather than nothing at all.
  EXPECT_EQ(trianglesAt(detailed, 60.0f), near);
  renderer->destroyMesh(detailed);
}

// Render targets and settings
// -----------------------------------------------------------------------

TEST_F(RendererTest, RenderedTextureShowsUpright) {
  // Picture: green top half, red bottom half.
  RenderFrame picture = plainFrame({1, 0, 0, 1});
  // The size given to renderToTexture decides the picture's dimensions, not this empty viewport.
  picture.camera.viewport = {0, 0};
  // UI coordinates here are pixels of the 32 × 32 target, so 16 rows are its top half. The red
  // lower half is the clear colour.
  picture.ui.push_back(rect({0, 0}, {32, 16}, {0, 1, 0, 1}));
  const TextureHandle texture = renderer->renderToTexture(picture, {32, 32});
  ASSERT_TRUE(renderer->alive(texture));
  EXPECT_EQ(renderer->textureSize(texture), glm::ivec2(32, 32));
  // Passing an existing texture draws into it and returns the same handle, so repeated updates do
  // not use up textures.
  EXPECT_EQ(renderer->renderToTexture(picture, {32, 32}, texture), texture);

  RenderFrame frame = plainFrame();
  UiElement shown = rect({0, 0}, {64, 64}, {1, 1, 1, 1});
  shown.image->sprite = texture;
  frame.ui.push_back(shown);
  const Image image = render(frame);
  // Shown at twice its size, the picture has its boundary at row 32. Rows 8 and 56 would swap
  // colours if the target were sampled upside down.
  EXPECT_EQ(image.pixel(32, 8), glm::u8vec4(0, 255, 0, 255));
  EXPECT_EQ(image.pixel(32, 56), glm::u8vec4(255, 0, 0, 255));
  renderer->destroyTexture(texture);
}

TEST_F(RendererTest, RenderToImageLeavesTheMainPictureAlone) {
  RenderFrame frame = plainFrame({0, 0, 1, 1});
  // The main picture has to exist first, since the last check reads it again after the thumbnail
  // is drawn.
  render(frame);
  RenderFrame thumbnail = scenes::groundAndCubes(*renderer, {0, 0});
  const Image small = renderer->renderToImage(thumbnail, {96, 54});
  ASSERT_EQ(small.width, 96);
  ASSERT_EQ(small.height, 54);
  // Sky near the top and ground near the bottom must differ, which shows the thumbnail is not
  // blank.
  EXPECT_NE(small.pixel(48, 2), small.pixel(48, 50));
  EXPECT_EQ(renderer->readPixels().pixel(320, 180), glm::u8vec4(0, 0, 255, 255));
}

TEST_F(RendererTest, MultisamplingSmoothsEdges) {
  if (renderer->maxMsaaSamples() < 2) GTEST_SKIP() << "the driver offers no multisampling";
  RenderFrame frame = plainFrame();
  // The roll of 30 degrees makes the edges cross pixels at a slant. An edge along the pixel grid
  // would give little to smooth.
  frame.meshes.push_back(draw(renderer->primitive(Primitive::Quad),
                              placed({0, 0, 5}, glm::vec3(3), 0, 30), {1, 1, 1, 1},
                              ShaderKind::UnlitAlphaWithFade));
  auto partialPixels = [&](int samples) {
    RendererSettings settings;
    settings.msaaSamples = samples;
    renderer->setSettings(settings);
    const Image image = render(frame);
    int partial = 0;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
      // White on black has no shades in between except where an edge covers part of a pixel, so
      // mid-range values count smoothed edge pixels.
      partial += image.rgba[i] > 10 && image.rgba[i] < 245 ? 1 : 0;
    }
    return partial;
  };
  // Without multisampling a pixel is either inside or outside, so not one may be in between.
  EXPECT_EQ(partialPixels(0), 0);
  EXPECT_GT(partialPixels(4), 100);
}

TEST_F(RendererTest, TextureReductionShowsAHalfSizeMip) {
  // One-pixel checkerboard: its first mip level is flat grey.
  Image checker = Image::filled(64, 64, {0, 0, 0, 255});
  for (int y = 0; y < 64; ++y) {
    // Starting at y % 2 moves each odd row by one, which puts white where x + y is even.
    for (int x = (y % 2); x < 64; x += 2)
      checker.setPixel(x, y, {255, 255, 255, 255});
  }
  // The default options are kept because the reduced setting depends on mip levels.
  const TextureHandle texture = renderer->createTexture(checker);
  RenderFrame frame = plainFrame();
  // 64 pixels for 64 texels, so at full quality each texel fills exactly one pixel.
  UiElement shown = rect({0, 0}, {64, 64}, {1, 1, 1, 1});
  shown.image->sprite = texture;
  frame.ui.push_back(shown);
  auto contrast = [&](int reduction) {
    RendererSettings settings;
    settings.textureReduction = reduction;
    renderer->setSettings(settings);
    const Image image = render(frame);
    // (20, 20) is white and (21, 20) black, a difference near 255. One level down, both fall on
    // the same grey.
    return std::abs(static_cast<int>(image.pixel(20, 20).r) - image.pixel(21, 20).r);
  };
  EXPECT_GT(contrast(0), 200);
  EXPECT_LT(contrast(1), 20);
  renderer->destroyTexture(texture);
}

// Handles
// -------------------------------------------------------------------------------------------

TEST_F(RendererTest, DestroyedMeshesAndTexturesResolveToNothing) {
  const MeshHandle mesh = renderer->createMesh(makeCube());
  const TextureHandle texture = renderer->createTexture(Image::filled(4, 4, {9, 9, 9, 255}));
  ASSERT_TRUE(renderer->alive(mesh));
  renderer->destroyMesh(mesh);
  renderer->destroyTexture(texture);
  EXPECT_FALSE(renderer->alive(mesh));
  EXPECT_FALSE(renderer->alive(texture));
  // A dead texture reports a size of zero instead of that of whatever held the slot.
  EXPECT_EQ(renderer->textureSize(texture), glm::ivec2(0));

  // The freed slots are reused under new generations; the old handles stay dead.
  const MeshHandle reused = renderer->createMesh(makeSphere());
  // The index comes back while the generation differs, and that difference alone keeps the old
  // handle from reaching the new mesh.
  EXPECT_EQ(reused.index, mesh.index);
  EXPECT_NE(reused, mesh);
  EXPECT_FALSE(renderer->alive(mesh));

  RenderFrame frame = plainFrame();
  // The slot now holds a live sphere, so a lookup by index alone would draw it. The draw must be
  // counted as culled instead.
  MeshDraw stale = draw(mesh, placed({0, 0, 5}), {1, 1, 1, 1});
  stale.material.texture = texture;
  frame.meshes.push_back(stale);
  render(frame);
  EXPECT_EQ(renderer->stats().culled, 1);
  EXPECT_EQ(renderer->stats().instances, 0);
  renderer->destroyMesh(reused);
  // A mesh with no data gets no slot, and the handle returned converts to false.
  EXPECT_FALSE(renderer->createMesh(MeshData{}));
}

TEST_F(RendererTest, WindowWithoutADisplayFailsWithOneLineThatNamesTheWayOut) {
  // No display to talk to and no video driver asked for (the tests' own offscreen driver would
  // give a window nobody sees), as on a machine without a desktop.
  const char* names[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
  // An empty optional records that a variable was not set, which differs from one set to an empty
  // string.
  std::vector<std::optional<std::string>> saved;
  for (const char* name : names) {
    const char* value = std::getenv(name);
    // The text is copied before unsetenv, because the pointer from getenv may not outlive the
    // change.
    saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    unsetenv(name);
  }
  RenderContextResult window = RenderContext::openWindow();
  // The environment is put back before any check or skip can leave the test, since it belongs to
  // the whole process and later tests need their video driver. Variables that were not set stay
  // unset.
  for (size_t i = 0; i < std::size(names); ++i) {
    if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
  }
  if (window.context) GTEST_SKIP() << "this system opens windows without a display";
  EXPECT_NE(window.error.find("--offscreen"), std::string::npos) << window.error;
  // One line without a break, so it can be printed as it is.
  EXPECT_EQ(window.error.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace platform
