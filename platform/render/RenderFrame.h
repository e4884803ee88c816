#pragma once
// A plain description of one frame: what the renderer draws, with no reference to the scene tree.
// World space: y up, +z forward, +x right. Screen space for UI: pixels, origin at the top-left
// corner, y down. Colours are RGBA in [0, 1] as the eye sees them (sRGB).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/RenderHandles.h"

namespace platform {

/// The camera the frame is seen through.
struct CameraView {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< looks along rotation * +z
  float fovDegrees = 60.0f;                    ///< vertical field of view
  float nearPlane = 0.3f;                      ///< world units
  float farPlane = 1000.0f;                    ///< world units
  glm::ivec2 viewport{0, 0};  ///< pixels; zero takes the size of the target drawn into
};

/// The one directional light (the sun).
struct DirectionalLight {
  glm::vec3 direction{0.35f, -0.85f, 0.4f};  ///< the way the light travels, need not be unit length
  glm::vec3 color{1.0f, 0.96f, 0.88f};
  float intensity = 1.0f;
};

/// How the shadow cascades are fitted to the view.
enum class ShadowProjection {
  CloseFit,   ///< tight around each slice of the view: sharper, but shimmers when the camera turns
  StableFit,  ///< a sphere per slice snapped to shadow texels: steady while the camera moves
};

/// Shadow of the directional light.
struct ShadowSettings {
  bool enabled = true;
  float distance = 60.0f;    ///< world units from the camera beyond which nothing receives shadow
  int cascades = 2;          ///< 0 (one map for the whole distance), 2 or 4
  int mapResolution = 2048;  ///< texels per side of each cascade's map
  ShadowProjection projection = ShadowProjection::StableFit;
  float strength = 1.0f;  ///< 0 no darkening, 1 full shadow
};

/// Gradient sky behind everything; when disabled the frame is cleared to `clearColor`.
struct SkySettings {
  bool enabled = true;
  glm::vec3 zenith{0.30f, 0.52f, 0.82f};
  glm::vec3 horizon{0.72f, 0.82f, 0.90f};
  glm::vec3 ground{0.56f, 0.60f, 0.60f};  ///< below the horizon
  glm::vec4 clearColor{0.0f, 0.0f, 0.0f, 0.0f};
};

/// Distance fog towards a colour (lit geometry only).
struct FogSettings {
  bool enabled = true;
  glm::vec3 color{0.72f, 0.82f, 0.90f};
  float start = 60.0f;  ///< world units from the camera where fog begins
  float end = 400.0f;   ///< world units where it is complete
};

/// The shaders a material can name.
enum class ShaderKind {
  Standard,            ///< lit by the light and ambient, casts and receives shadows, opaque
  UnlitAlphaWithFade,  ///< colour × texture, alpha-blended, no lighting or shadow
  /// Flat opaque colour on back faces only, no shadow: a slightly enlarged copy of a mesh drawn
  /// this way rings the original with its colour (an inverted-hull outline).
  Outline,
};

/// The shader with this material name ("Standard", "Unlit/UnlitAlphaWithFade"), nullopt if unknown
/// (outlines are not a material of their own).
std::optional<ShaderKind> shaderFromName(std::string_view name);

/// A ground look the Standard shader works into the colour from the world position, so a large
/// terrain shows detail without a texture: no pattern, sand ripples, grass, a meadow crossed by
/// dirt paths, or flagstones.
enum class SurfacePattern : std::uint8_t { None, SandRipples, Grass, Meadow, Flagstones };

/// The pattern with this material name ("", "sand", "grass", "meadow", "flagstones"), nullopt if
/// unknown.
std::optional<SurfacePattern> surfacePatternFromName(std::string_view name);

/// Surface of a mesh draw.
struct Material {
  ShaderKind shader = ShaderKind::Standard;
  glm::vec4 color{1.0f};
  TextureHandle texture;                          ///< empty: plain colour
  SurfacePattern pattern = SurfacePattern::None;  ///< Standard only
};

/// One mesh placed in the world.
struct MeshDraw {
  MeshHandle mesh;
  Material material;
  glm::mat4 model{1.0f};  ///< mesh space → world space
  bool castShadows = true;
};

/// A round soft camera-facing particle.
struct BillboardParticle {
  glm::vec3 position{0.0f};
  float size = 1.0f;  ///< world units across
  glm::vec4 color{1.0f};
};

/// A soft dark disc lying on the ground under a unit: a contact shadow that costs one instanced
/// quad, also where the shadow map does not reach.
struct GroundShadow {
  glm::vec3 position{0.0f};  ///< on the ground, under the unit
  float radius = 0.5f;       ///< world units
  float opacity = 0.45f;     ///< darkness at the centre, 0 … 1
};

/// A camera-facing bar in the world (a health bar): back colour with the fill drawn from the left.
struct WorldBar {
  glm::vec3 position{0.0f};     ///< centre of the bar
  glm::vec2 size{0.9f, 0.15f};  ///< world units
  float fill = 1.0f;            ///< 0..1 of the width
  glm::vec4 fillColor{0.2f, 0.85f, 0.2f, 1.0f};
  glm::vec4 backColor{0.1f, 0.1f, 0.1f, 0.7f};
};

/// A pixel rectangle: top-left corner and size.
struct UiRect {
  glm::vec2 position{0.0f};
  glm::vec2 size{0.0f};
};

/// Outline of a UI image inside its rectangle.
enum class UiShape { Rectangle, Ellipse, Triangle };

/// A filled rectangle, optionally showing part of a texture.
struct UiImage {
  glm::vec4 color{1.0f};
  TextureHandle sprite;  ///< empty: plain colour
  /// Part of the sprite shown: u0, v0, u1, v1 with (0, 0) the bottom-left corner of the texture.
  glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
  float fill = 1.0f;  ///< 0..1: only this fraction from the left is drawn
  /// Ellipse and triangle (tip down) show the whole sprite over the rectangle, edges smoothed.
  UiShape shape = UiShape::Rectangle;
};

/// Horizontal placement of text in its rectangle.
enum class TextAlignX { Left, Center, Right };
/// Vertical placement of text in its rectangle.
enum class TextAlignY { Top, Middle, Bottom };

/// A coloured copy behind text: an outline around it or a drop shadow.
struct TextEffect {
  glm::vec4 color{0.0f, 0.0f, 0.0f, 0.5f};
  glm::vec2 distance{1.0f, 1.0f};  ///< pixels; for a shadow the offset (+y down)
};

/// Text laid out in the element's rectangle.
struct UiText {
  std::string text;         ///< UTF-8, '\n' breaks lines
  float pixelSize = 14.0f;  ///< em size in pixels
  glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
  TextAlignX alignX = TextAlignX::Left;
  TextAlignY alignY = TextAlignY::Top;
  bool bold = false;
  bool wrap = true;  ///< break lines at spaces to fit the rectangle's width
  std::optional<TextEffect> outline;
  std::optional<TextEffect> shadow;
};

/// One UI element; elements are drawn in list order, later ones on top.
struct UiElement {
  UiRect rect;
  std::optional<UiImage> image;
  std::optional<UiText> text;
  std::optional<UiRect> clip;  ///< nothing outside this rectangle is drawn
  /// Degrees counter-clockwise on screen about the rectangle's centre; images only.
  float rotationDegrees = 0.0f;
};

/// Everything one frame shows.
struct RenderFrame {
  CameraView camera;
  DirectionalLight light;
  glm::vec3 ambient{0.5f};  ///< ambient light colour (the brightness setting)
  SkySettings sky;
  FogSettings fog;
  ShadowSettings shadows;
  std::vector<MeshDraw> meshes;
  std::vector<BillboardParticle> particles;
  std::vector<GroundShadow> groundShadows;
  std::vector<WorldBar> bars;
  std::vector<UiElement> ui;
};

}  // namespace platform
