#pragma once
// Reads a scene every frame and describes it to the Renderer: the main camera, the first light,
// the scene's RenderSettings, every active mesh renderer (outlined while its model's ModelOutline
// is enabled), live particles, world-space health bars and the UI of every canvas. Meshes, sprite
// and material textures are uploaded once and cached. The graphics quality (RenderQuality) is
// read on every build, so a settings change shows in the next frame.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/Renderer.h"

namespace platform {

class Camera;
class Component;
class GameObject;
class MeshRenderer;
class ModelOutline;
class Scene;
class Terrain;
namespace ui {
struct Sprite;
struct SpritePixels;
class Text;
}  // namespace ui

/// An axis-aligned box in world space; empty until something is added.
struct WorldBox {
  glm::vec3 low{0.0f};
  glm::vec3 high{0.0f};
  bool empty = true;

  /// Grows the box to hold `point`.
  void add(glm::vec3 point);
};

/// What the last build gathered.
struct SceneFrameStats {
  int meshes = 0;         ///< mesh draws of mesh renderers (one per material)
  int outlines = 0;       ///< outline shells
  int particles = 0;      ///< billboards drawn (after the quality's particle share)
  int bars = 0;           ///< world-space health bars
  int groundShadows = 0;  ///< contact shadows under units
  int ui = 0;             ///< UI elements, effect copies included
};

/// The view of a camera component on a viewport of `size` pixels.
CameraView cameraViewOf(const Camera& camera, glm::ivec2 size);

/// Where a world point shows on a screen of `screen` pixels through the main camera of `scene`,
/// in input coordinates (pixels, origin bottom-left, y up); nullopt without a main camera or when
/// the point is behind it. Needs no GL (replays resolve "world" positions with it headless).
std::optional<Vec2> worldToInputScreen(const Scene& scene, Vec3 world, glm::ivec2 screen);

/// Builds RenderFrames from scenes and draws them with one Renderer.
class SceneRenderer {
 public:
  explicit SceneRenderer(Renderer& renderer);
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  ~SceneRenderer();

  /// The frame of `scene` for a picture of `size` pixels. Applies the current RenderQuality to
  /// the renderer's settings too.
  const RenderFrame& build(const Scene& scene, glm::ivec2 size);
  /// Builds the frame at the context's drawable size and draws it (present() shows it).
  void render(const Scene& scene);
  /// The frame built last.
  const RenderFrame& frame() const { return frame_; }
  /// Where the picture is taken from instead of the main camera's place (a viewer's free camera
  /// while a recording plays); the main camera's lens stays. Empty: the main camera.
  struct ViewPose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  std::optional<ViewPose> viewOverride;
  /// Counts of the frame built last.
  const SceneFrameStats& stats() const { return stats_; }
  Renderer& renderer() const { return renderer_; }

  /// Appends the mesh draws (and outlines) of the hierarchy under `root`, placed as if `root`'s
  /// world matrix were `rootWorld`. Objects count by their own active flags, so prefabs that never
  /// run draw too. Layers in `cullingMask` only. `bounds`, when given, grows around every mesh.
  void appendMeshes(const GameObject& root, const glm::mat4& rootWorld, int cullingMask,
                    std::vector<MeshDraw>& out, WorldBox* bounds = nullptr);
  /// The texture of a sprite's pixels, uploaded on first use and freed once the pixels are gone.
  TextureHandle spriteTexture(const std::shared_ptr<const ui::SpritePixels>& pixels);

  /// The scene renderer of the running game (the newest one alive), or nullptr (headless).
  static SceneRenderer* active();

 private:
  // A mesh with its box in mesh space, for outline shells.
  struct MeshEntry {
    MeshHandle handle;
    glm::vec3 center{0.0f};
    glm::vec3 halfSize{0.5f};
  };
  struct TerrainMesh {
    Ref<Terrain> terrain;
    std::uint64_t hash = 0;
    bool flat = true;
    MeshEntry mesh;
  };
  struct SpriteTexture {
    std::weak_ptr<const ui::SpritePixels> pixels;
    TextureHandle texture;
    bool material = false;  // wraps and follows texture quality
  };
  struct Walk;
  // What a component is to the walk, found once per component type.
  enum class Part : std::uint8_t {
    None,
    Mesh,
    Outline,
    Canvas,
    Light,
    Settings,
    Particles,
    Bar,
    GroundShadow,
    Label
  };

  Part partOf(const Component& component);

  // `world`: the object's own world matrix.
  void walk(const GameObject& object, const glm::mat4& world, const ModelOutline* outline,
            bool underCanvas, Walk& walk);
  void addMeshRenderer(const MeshRenderer& renderer, const GameObject& object,
                       const glm::mat4& world, const ModelOutline* outline,
                       std::vector<MeshDraw>& out, WorldBox* bounds);
  // The renderer's mesh; a terrain also sets its own model matrix and whether it casts.
  const MeshEntry* meshFor(const MeshRenderer& renderer, const GameObject& object, glm::mat4& model,
                           bool& castShadows);
  const MeshEntry* terrainMesh(const Terrain& terrain, bool& flat);
  TextureHandle materialTexture(const std::string& name);
  TextureHandle uploadSprite(const std::shared_ptr<const ui::SpritePixels>& pixels, bool material);
  void buildUi(const Scene& scene, glm::ivec2 size);
  // Texts outside every canvas, centred on their point in the world, under the UI.
  void buildWorldLabels(glm::ivec2 size);
  void appendOverlay(glm::ivec2 size);
  void applyQuality();
  void sweepCaches();
  void warnOnce(const std::string& message);

  Renderer& renderer_;
  RenderFrame frame_;
  SceneFrameStats stats_;
  std::array<MeshEntry, std::size(kAllPrimitives)> primitives_{};
  std::unordered_map<const std::type_info*, Part> parts_;
  std::vector<std::pair<Part, const Component*>> drawnParts_;       // the walk's scratch list
  std::vector<std::pair<glm::vec3, const ui::Text*>> worldLabels_;  // this frame's, by position
  std::unordered_map<const Terrain*, TerrainMesh> terrains_;
  std::unordered_map<const ui::SpritePixels*, SpriteTexture> sprites_;
  std::unordered_map<std::string, std::shared_ptr<ui::Sprite>> materialSprites_;
  std::unordered_set<std::string> warned_;
  SceneRenderer* previousActive_ = nullptr;
};

}  // namespace platform
