/*
 * Turns a scene into a RenderFrame and hands it to the Renderer. A build applies the quality
 * settings, drops cached meshes and textures whose source is gone, then walks the hierarchy once,
 * multiplying matrices on the way down and sorting components into draw lists. World labels,
 * canvas graphics and the ad overlay follow in that order, since the labels need the camera and
 * the walk's results. The frame, statistics and scratch lists are members reused from build to
 * build, while uploaded terrains and sprites stay cached until their source changes or disappears.
 */
#include "platform/render/SceneRenderer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/assets/Resources.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Terrain.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/input/Input.h"
#include "platform/render/AdPanelView.h"
#include "platform/render/CameraMath.h"
#include "platform/render/Primitives.h"
#include "platform/render/scene/RenderQuality.h"
#include "platform/render/scene/SceneRendering.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Outline.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTree.h"

namespace platform {
namespace {

// Holds the one process-wide pointer behind active(). It is returned by reference so that the
// constructor and destructor can replace it.
SceneRenderer*& activeRenderer() {
  static SceneRenderer* renderer = nullptr;
  return renderer;
}

// Transform's local matrix without going up the parent chain: the walk carries the parent's.
glm::mat4 poseMatrix(const Vec3& position, const Quat& rotation, const Vec3& scale) {
  // Scaling the rotation's columns gives translation * rotation * scale without three matrix
  // products. With scale (2, 1, 1), the local point (1, 0, 0) lands at twice the rotated x axis
  // plus the position.
  glm::mat4 m = glm::mat4_cast(rotation);
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = glm::vec4(position, 1.0f);
  return m;
}

// Relative to the parent only; walk() multiplies it by the parent's world matrix to get the world
// pose.
glm::mat4 localMatrix(const Transform& t) {
  return poseMatrix(t.localPosition, t.localRotation, t.localScale);
}

bool layerShown(int cullingMask, int layer) {
  // Layers outside 0..31 have no bit in the mask and count as shown, which also keeps the shift
  // within its defined range. A mask of 5 (binary 101) shows layers 0 and 2 and hides layer 1.
  return layer < 0 || layer > 31 || (static_cast<unsigned>(cullingMask) >> layer & 1u) != 0;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast to unsigned char is needed because std::tolower is undefined for negative
           // values, which a plain char above 127 can have.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Must keep the order of kAllPrimitives: meshFor() uses the index of a name here to pick from
// primitives_, which the constructor fills in that order.
constexpr std::string_view kPrimitiveNames[] = {"cube",     "sphere", "capsule",
                                                "cylinder", "plane",  "quad"};
// Catches a missing or extra name, but not two names in the wrong order.
static_assert(std::size(kPrimitiveNames) == std::size(kAllPrimitives));

// The running hash goes in and comes out, so several blocks can be chained into one value, as
// terrainMesh() does with samples, resolution and spacing.
std::uint64_t fnv1a(const void* data, std::size_t bytes, std::uint64_t hash) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < bytes; ++i) {
    // FNV-1a mixes the byte in before multiplying; swapping the two steps would give the older
    // FNV-1 hash.
    hash ^= p[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

// The part of a filled image that shows, and the matching part of its sprite.
void applyFill(const ui::Image& image, UiRect& rect, UiImage& out) {
  // Rectangle and uvs are always cut by the same fraction, so the picture is uncovered rather than
  // squeezed.
  const float amount = image.fillAmount();
  glm::vec4& uv = out.uvRect;  // u0, v0 (bottom), u1, v1 (top)
  if (image.fillMethod == ui::FillMethod::Horizontal) {
    // Filling from the left leaves the rectangle and uvs whole and passes the fraction on in
    // out.fill; the other directions are cut here.
    if (image.fillOrigin == 0) {
      out.fill = amount;
      return;
    }
    // Filling from the right moves the left edge. At amount 0.25 a rectangle 100 wide at x = 0
    // becomes 25 wide at x = 75, and uvs 0..1 become 0.75..1.
    rect.position.x += rect.size.x * (1.0f - amount);
    rect.size.x *= amount;
    uv.x = uv.z - (uv.z - uv.x) * amount;
    return;
  }
  if (image.fillOrigin == 0) {  // grows up from the bottom edge
    // Rectangle y grows downwards, so keeping the bottom edge in place means moving the top edge
    // down. At amount 0.5 a height of 40 becomes 20 with y raised by 20, and the top uv drops to
    // the middle.
    rect.position.y += rect.size.y * (1.0f - amount);
    rect.size.y *= amount;
    uv.w = uv.y + (uv.w - uv.y) * amount;
  } else {
    // Filling from the top keeps the position; the bottom edge moves up and the bottom uv rises
    // with it.
    rect.size.y *= amount;
    uv.y = uv.w - (uv.w - uv.y) * amount;
  }
}

// Splits the nine-way anchor into its horizontal part; alignY() takes the vertical part. The left
// anchors fall into the default.
TextAlignX alignX(ui::TextAnchor anchor) {
  switch (anchor) {
    case ui::TextAnchor::UpperCenter:
    case ui::TextAnchor::MiddleCenter:
    case ui::TextAnchor::LowerCenter:
      return TextAlignX::Center;
    case ui::TextAnchor::UpperRight:
    case ui::TextAnchor::MiddleRight:
    case ui::TextAnchor::LowerRight:
      return TextAlignX::Right;
    default:
      return TextAlignX::Left;
  }
}

// The upper anchors fall into the default.
TextAlignY alignY(ui::TextAnchor anchor) {
  switch (anchor) {
    case ui::TextAnchor::MiddleLeft:
    case ui::TextAnchor::MiddleCenter:
    case ui::TextAnchor::MiddleRight:
      return TextAlignY::Middle;
    case ui::TextAnchor::LowerLeft:
    case ui::TextAnchor::LowerCenter:
    case ui::TextAnchor::LowerRight:
      return TextAlignY::Bottom;
    default:
      return TextAlignY::Top;
  }
}

ShadowProjection projectionOf(ShadowFit fit) {
  return fit == ShadowFit::CloseFit ? ShadowProjection::CloseFit : ShadowProjection::StableFit;
}

// The default covers On as well as a value outside the enum, so a filtering mode always comes
// back.
AnisotropicFiltering filteringOf(TextureFiltering filtering) {
  switch (filtering) {
    case TextureFiltering::Off:
      return AnisotropicFiltering::Off;
    case TextureFiltering::ForcedOn:
      return AnisotropicFiltering::ForcedOn;
    default:
      return AnisotropicFiltering::On;
  }
}

}  // namespace

// What one walk over a hierarchy collects.
struct SceneRenderer::Walk {
  // All bits set: every layer is shown until a caller narrows the mask.
  int cullingMask = -1;
  float particleScale = 1.0f;
  // Must be set before walking, as walk() dereferences it without a check; the other output
  // pointers may stay null.
  std::vector<MeshDraw>* meshes = nullptr;
  std::vector<BillboardParticle>* particles = nullptr;  // null: not collected
  std::vector<WorldBar>* bars = nullptr;                // null: not collected
  std::vector<GroundShadow>* groundShadows = nullptr;   // null: not collected
  WorldBox* bounds = nullptr;                           // null: not measured
  // The first enabled light met in hierarchy order; later ones are ignored. The settings below
  // follow the same rule.
  const Light* light = nullptr;
  const RenderSettings* settings = nullptr;
};

void WorldBox::add(glm::vec3 point) {
  // The first point sets both corners. Starting from a zero box instead would stretch the bounds
  // to the world origin.
  low = empty ? point : glm::min(low, point);
  high = empty ? point : glm::max(high, point);
  empty = false;
}

CameraView cameraViewOf(const Camera& camera, glm::ivec2 size) {
  CameraView view;
  // Takes the world pose, so a camera parented to a moving object looks from where it really is.
  view.position = camera.transform().position();
  view.rotation = camera.transform().rotation();
  view.fovDegrees = camera.fieldOfView;
  view.nearPlane = camera.nearClip;
  view.farPlane = camera.farClip;
  view.viewport = size;
  return view;
}

std::optional<Vec2> worldToInputScreen(const Scene& scene, Vec3 world, glm::ivec2 screen) {
  const Camera* camera = Camera::main(scene);
  // No answer without a main camera or with an empty screen, which would leave the projection
  // without a usable aspect ratio.
  if (camera == nullptr || screen.x <= 0 || screen.y <= 0) return std::nullopt;
  const std::optional<glm::vec3> p = worldToScreen(cameraViewOf(*camera, screen), screen, world);
  if (!p) return std::nullopt;
  // worldToScreen() measures y from the top, input coordinates from the bottom. On a screen 600
  // high, a point 150 below the top becomes y = 450.
  return Vec2(p->x, static_cast<float>(screen.y) - p->y);
}

SceneRenderer::SceneRenderer(Renderer& renderer) : renderer_(renderer) {
  for (std::size_t i = 0; i < std::size(kAllPrimitives); ++i) {
    const MeshData data = makePrimitive(kAllPrimitives[i]);
    // Measures each built-in mesh once, as centre and half size, for the bounds and outline shells
    // in addMeshRenderer().
    glm::vec3 low(0.0f);
    glm::vec3 high(0.0f);
    for (std::size_t v = 0; v < data.vertices.size(); ++v) {
      // The first vertex seeds both corners, so a mesh that does not reach the origin still gets a
      // tight box. A mesh without vertices keeps a zero box.
      low = v == 0 ? data.vertices[v].position : glm::min(low, data.vertices[v].position);
      high = v == 0 ? data.vertices[v].position : glm::max(high, data.vertices[v].position);
    }
    primitives_[i] = {renderer.primitive(kAllPrimitives[i]), (low + high) * 0.5f,
                      (high - low) * 0.5f};
  }
  // Remembers the renderer that was active before, so that a shorter-lived one can take over and
  // give the role back when it is destroyed.
  previousActive_ = activeRenderer();
  activeRenderer() = this;
}

SceneRenderer::~SceneRenderer() {
  // Gives the role back only while holding it; a renderer that took over later keeps it.
  if (activeRenderer() == this) activeRenderer() = previousActive_;
  for (auto& [key, entry] : terrains_)
    renderer_.destroyMesh(entry.mesh.handle);
  // Frees just what this class uploaded. The primitives belong to the Renderer, which must still
  // exist at this point.
  for (auto& [key, entry] : sprites_)
    renderer_.destroyTexture(entry.texture);
}

SceneRenderer* SceneRenderer::active() {
  return activeRenderer();
}

void SceneRenderer::warnOnce(const std::string& message) {
  // insert() reports whether the message is new, so a problem met again on each frame is logged
  // once. The message goes in as an argument, not as the format, so braces in asset names are
  // printed as they are.
  if (warned_.insert(message).second) spdlog::warn("{}", message);
}

// Quality -----------------------------------------------------------------------------------------

void SceneRenderer::applyQuality() {
  const RenderQuality& quality = RenderQuality::current();
  // Starts from the settings in force, so fields that RenderQuality does not drive keep their
  // values.
  RendererSettings settings = renderer_.settings();
  settings.msaaSamples = quality.msaaSamples;
  settings.textureReduction = quality.textureReduction;
  settings.anisotropic = filteringOf(quality.anisotropic);
  const RendererSettings& now = renderer_.settings();
  // This runs on every build, and setSettings() makes the multisample buffers be rebuilt, so it is
  // called only when a value differs.
  if (settings.msaaSamples != now.msaaSamples ||
      settings.textureReduction != now.textureReduction ||
      settings.anisotropic != now.anisotropic) {
    renderer_.setSettings(settings);
  }
}

// Caches ------------------------------------------------------------------------------------------

void SceneRenderer::sweepCaches() {
  for (auto it = terrains_.begin(); it != terrains_.end();) {
    // The key is a bare address used for lookup. The tracked reference beside it no longer yields
    // that address once the terrain is gone, and the mesh can then be freed.
    if (it->second.terrain.get() != it->first) {
      renderer_.destroyMesh(it->second.mesh.handle);
      it = terrains_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    // The cache holds pixels weakly, so a texture goes once nobody else uses its picture. Sprites
    // loaded by materialTexture() are held in materialSprites_ and so stay.
    if (it->second.pixels.expired()) {
      renderer_.destroyTexture(it->second.texture);
      it = sprites_.erase(it);
    } else {
      ++it;
    }
  }
}

TextureHandle SceneRenderer::uploadSprite(const std::shared_ptr<const ui::SpritePixels>& pixels,
                                          bool material) {
  // Nothing to upload: the empty handle is returned and no cache entry is made.
  if (!pixels || pixels->width <= 0 || pixels->height <= 0) return {};
  auto it = sprites_.find(pixels.get());
  // A new picture at a freed address is another picture.
  if (it != sprites_.end() && it->second.pixels.lock() == pixels &&
      it->second.material == material) {
    return it->second.texture;
  }
  // The entry is for another picture or the other kind of use. Its texture is freed first, because
  // overwriting the entry would lose the only handle to it here.
  if (it != sprites_.end()) renderer_.destroyTexture(it->second.texture);
  Image image;
  image.width = pixels->width;
  image.height = pixels->height;
  image.rgba = pixels->rgba;
  TextureOptions options;
  // Material textures tile across surfaces and follow the texture quality setting. UI sprites
  // clamp at the edge, so that opposite borders do not bleed in, and keep full resolution.
  options.repeat = material;
  options.followsQuality = material;
  const TextureHandle texture = renderer_.createTexture(image, options);
  // Storing the shared pointer in a weak one lets the lookup above tell a live picture from a new
  // one at the same address.
  sprites_[pixels.get()] = {pixels, texture, material};
  return texture;
}

TextureHandle SceneRenderer::spriteTexture(const std::shared_ptr<const ui::SpritePixels>& pixels) {
  return uploadSprite(pixels, false);
}

TextureHandle SceneRenderer::materialTexture(const std::string& name) {
  auto it = materialSprites_.find(name);
  // A failed load is stored too, as a null sprite, so a missing texture is not looked for again on
  // each frame.
  if (it == materialSprites_.end()) {
    std::shared_ptr<ui::Sprite> sprite = Resources::instance().load<ui::Sprite>(name);
    if (!sprite || !sprite->pixels) warnOnce("material texture \"" + name + "\" not found");
    it = materialSprites_.emplace(name, std::move(sprite)).first;
  }
  return it->second ? uploadSprite(it->second->pixels, true) : TextureHandle{};
}

const SceneRenderer::MeshEntry* SceneRenderer::terrainMesh(const Terrain& terrain, bool& flat) {
  const std::vector<float>& samples = terrain.samples();
  // At least two samples a side, so there is one cell to build and the sample range below is never
  // empty.
  const int resolution = std::max(terrain.resolution, 2);
  const Vec2 spacing = terrain.spacing();
  // The standard FNV-1a starting value. All samples are hashed on each call, which is how edits to
  // the heights are noticed without the terrain having to report them.
  std::uint64_t hash = 14695981039346656037ull;
  hash = fnv1a(samples.data(), samples.size() * sizeof(float), hash);
  hash = fnv1a(&resolution, sizeof(resolution), hash);
  hash = fnv1a(&spacing, sizeof(spacing), hash);
  // Creates an empty entry for a terrain not seen before; its null reference makes the test below
  // fail, so the mesh is built.
  TerrainMesh& entry = terrains_[&terrain];
  // The address, the content hash and a live handle must all agree before the cached mesh is used.
  if (entry.terrain.get() == &terrain && entry.hash == hash && entry.mesh.handle) {
    flat = entry.flat;
    return &entry.mesh;
  }
  renderer_.destroyMesh(entry.mesh.handle);
  // Cleared before the size check, so that a terrain with too few samples does not keep the handle
  // just destroyed. The empty entry is tried again on the next call.
  entry = {};
  if (samples.size() < static_cast<std::size_t>(resolution) * resolution) return nullptr;

  HeightField field;
  field.columns = field.rows = resolution;
  field.cellSize = spacing.x;
  field.heights = samples;
  MeshData data = makeTerrain(field);
  // The height field has a single cell size, so the mesh is built with square cells and then
  // stretched along z. With spacing 2 by 3, z is multiplied by 1.5. The slopes change with it,
  // hence the new normals.
  if (spacing.y != spacing.x && spacing.x > 0.0f) {
    for (Vertex& v : data.vertices)
      v.position.z *= spacing.y / spacing.x;
    data.computeNormals();
  }
  const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
  // The tracked reference needs a non-const pointer; it is only used to check that the terrain
  // still exists.
  entry.terrain.reset(const_cast<Terrain*>(&terrain));
  entry.hash = hash;
  // Exact comparison: the smallest height difference makes the terrain count as uneven, and it
  // then may cast shadows.
  entry.flat = *low == *high;
  // There is one cell fewer than samples on a side: 5 samples at spacing 2 span 8 units.
  const glm::vec3 extent(spacing.x * (resolution - 1), *high - *low, spacing.y * (resolution - 1));
  // The mesh starts at its corner, not its middle, so the centre is half the extent in x and z.
  // Heights from 1 to 5 give a centre y of 3 and a half height of 2.
  entry.mesh = {renderer_.createMesh(data), glm::vec3(extent.x, *low + *high, extent.z) * 0.5f,
                extent * 0.5f};
  flat = entry.flat;
  return entry.mesh.handle ? &entry.mesh : nullptr;
}

const SceneRenderer::MeshEntry* SceneRenderer::meshFor(const MeshRenderer& renderer,
                                                       const GameObject& object, glm::mat4& model,
                                                       bool& castShadows) {
  // A primitive leaves model and castShadows as the caller set them; the terrain branch below
  // changes both.
  if (!sameIgnoringCase(renderer.mesh.str(), "terrain")) {
    for (std::size_t i = 0; i < std::size(kPrimitiveNames); ++i)
      if (sameIgnoringCase(renderer.mesh.str(), kPrimitiveNames[i])) return &primitives_[i];
    warnOnce("mesh \"" + renderer.mesh.str() + "\" of \"" + object.name + "\" is not a known mesh");
    return nullptr;
  }
  const Terrain* terrain = object.getComponent<Terrain>();
  if (terrain == nullptr) {
    warnOnce("\"" + object.name + "\" draws a terrain mesh but has no Terrain");
    return nullptr;
  }
  // A terrain ignores its object's rotation and scale; nothing lies beneath flat ground.
  bool flat = false;
  const MeshEntry* entry = terrainMesh(*terrain, flat);
  // Replaces the matrix outright, including the renderer's own local pose; only the terrain's
  // corner places the mesh.
  model = glm::translate(glm::mat4(1.0f), terrain->minCorner());
  castShadows = castShadows && !flat;
  return entry;
}

// Meshes ------------------------------------------------------------------------------------------

void SceneRenderer::addMeshRenderer(const MeshRenderer& renderer, const GameObject& object,
                                    const glm::mat4& world, const ModelOutline* outline,
                                    std::vector<MeshDraw>& out, WorldBox* bounds) {
  // A part folded into its joint draws where it drew as the joint's child object: the same product.
  glm::mat4 model =
      renderer.atObjectPose()
          ? world
          : world * poseMatrix(renderer.localPosition, renderer.localRotation, renderer.localScale);
  // A copy, because meshFor() may switch it off for flat terrain, as it may replace the model
  // matrix. Both must be read after that call.
  bool castShadows = renderer.castShadows;
  const MeshEntry* entry = meshFor(renderer, object, model, castShadows);
  if (entry == nullptr) return;
  if (bounds != nullptr) {
    // The three low bits of the counter pick the sides: corner 5 (binary 101) is +x, -y, +z.
    // Transforming all eight corners keeps the bounds right for rotated meshes, though they can be
    // looser than the mesh itself.
    for (int corner = 0; corner < 8; ++corner) {
      const glm::vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f,
                           (corner & 4) ? 1.0f : -1.0f);
      bounds->add(glm::vec3(model * glm::vec4(entry->center + sign * entry->halfSize, 1.0f)));
    }
  }
  const std::vector<MaterialSlot>& materials =
      renderer.materials.empty() ? *defaultMaterials() : renderer.materials.items();
  bool lit = false;
  // Each slot adds a draw of the whole mesh, so a renderer with two materials draws its mesh
  // twice.
  for (const MaterialSlot& slot : materials) {
    MeshDraw draw;
    draw.mesh = entry->handle;
    draw.model = model;
    draw.castShadows = castShadows;
    const std::optional<ShaderKind> shader = shaderFromName(slot.shader);
    if (!shader) warnOnce("shader \"" + slot.shader + "\" is not known; drawn as Standard");
    draw.material.shader = shader.value_or(ShaderKind::Standard);
    draw.material.color = slot.color;
    if (!slot.texture.empty()) draw.material.texture = materialTexture(slot.texture);
    if (!slot.pattern.empty()) {
      const std::optional<SurfacePattern> pattern = surfacePatternFromName(slot.pattern);
      if (!pattern) warnOnce("ground pattern \"" + slot.pattern + "\" is not known; drawn plain");
      draw.material.pattern = pattern.value_or(SurfacePattern::None);
    }
    // Tested after the fallback, so a slot with an unknown shader counts as Standard and can still
    // bring an outline.
    lit = lit || draw.material.shader == ShaderKind::Standard;
    out.push_back(draw);
    ++stats_.meshes;
  }
  // One Standard slot is enough for a shell; a mesh drawn purely with other shaders gets none.
  if (outline == nullptr || !lit) return;
  // The shell: the mesh grown by the outline width on every side, about its own centre.
  glm::vec3 grow(1.0f);
  for (int axis = 0; axis < 3; ++axis) {
    // The length of a matrix column is the scale on that axis, which gives the half size in world
    // units. Half size 0.5 at scale 2 is 1, so an outline 0.05 wide grows the axis by 1.05 and
    // moves each side out by 0.05.
    const float half = entry->halfSize[axis] * glm::length(glm::vec3(model[axis]));
    // The lower limit avoids dividing by zero on a mesh with no thickness, and a negative width
    // counts as zero.
    grow[axis] = 1.0f + std::max(outline->width, 0.0f) / std::max(half, 1e-3f);
  }
  MeshDraw shell;
  shell.mesh = entry->handle;
  // Read from right to left: the centre moves to the origin, the mesh grows, and the centre moves
  // back. Without this an off-centre mesh such as a terrain would slide as it grew.
  shell.model = model * glm::translate(glm::mat4(1.0f), entry->center) *
                glm::scale(glm::mat4(1.0f), grow) * glm::translate(glm::mat4(1.0f), -entry->center);
  shell.castShadows = false;
  shell.material.shader = ShaderKind::Outline;
  const SharedList<Color>& colors = outline->colors;
  // The index is clamped into the list: with 3 colours, 7 picks the last and -1 the first. An
  // empty list is handled before, as std::clamp needs an upper limit no lower than the lower one.
  shell.material.color = colors.empty()
                             ? Color(1.0f, 0.15f, 0.1f, 1.0f)
                             : colors[static_cast<std::size_t>(std::clamp(
                                   outline->color, 0, static_cast<int>(colors.size()) - 1))];
  out.push_back(shell);
  ++stats_.outlines;
}

SceneRenderer::Part SceneRenderer::partOf(const Component& component) {
  // typeid on a reference gives the component's real class, so the chain of dynamic casts runs
  // once per class and later components of it take a single lookup.
  const std::type_info* type = &typeid(component);
  if (auto it = parts_.find(type); it != parts_.end()) return it->second;
  Part part = Part::None;
  if (dynamic_cast<const MeshRenderer*>(&component) != nullptr) {
    part = Part::Mesh;
  } else if (dynamic_cast<const ModelOutline*>(&component) != nullptr) {
    part = Part::Outline;
  } else if (dynamic_cast<const ui::Canvas*>(&component) != nullptr) {
    part = Part::Canvas;
  } else if (dynamic_cast<const Light*>(&component) != nullptr) {
    part = Part::Light;
  } else if (dynamic_cast<const RenderSettings*>(&component) != nullptr) {
    part = Part::Settings;
  } else if (dynamic_cast<const ParticleSystem*>(&component) != nullptr) {
    part = Part::Particles;
  } else if (dynamic_cast<const ui::Slider*>(&component) != nullptr) {
    part = Part::Bar;
  } else if (dynamic_cast<const ContactShadow*>(&component) != nullptr) {
    part = Part::GroundShadow;
  } else if (dynamic_cast<const ui::Text*>(&component) != nullptr) {
    part = Part::Label;
  }
  // Components that draw nothing are remembered as None too, which spares them the whole chain the
  // next time.
  parts_.emplace(type, part);
  return part;
}

void SceneRenderer::walk(const GameObject& object, const glm::mat4& world,
                         const ModelOutline* outline, bool underCanvas, Walk& w) {
  // Skips the children as well, so an inactive parent hides its whole subtree.
  if (!object.activeSelf() || object.destroyRequested()) return;
  // The layer hides just what this object draws. Its light, settings, outline and canvas still
  // count, and its children are tested on their own layers.
  const bool shown = layerShown(w.cullingMask, object.layer);
  // What draws waits until the object's own outline and canvas are known, whatever the order of
  // its components.
  const std::size_t first = drawnParts_.size();
  for (const auto& c : object.components()) {
    if (c->destroyRequested()) continue;
    const Part part = partOf(*c);
    switch (part) {
      case Part::None:
        break;
      case Part::Outline: {
        const auto* o = static_cast<const ModelOutline*>(c.get());
        // A disabled outline does not fall back to the parent's: it removes the outline from this
        // object and everything below it.
        outline = o->enabled() ? o : nullptr;
        break;
      }
      case Part::Canvas:
        // Set even when the canvas is disabled, so its texts and sliders do not turn into world
        // labels and bars.
        underCanvas = true;
        break;
      case Part::Light: {
        const auto* light = static_cast<const Light*>(c.get());
        if (w.light == nullptr && light->enabled()) w.light = light;
        break;
      }
      case Part::Settings: {
        const auto* settings = static_cast<const RenderSettings*>(c.get());
        if (w.settings == nullptr && settings->enabled()) w.settings = settings;
        break;
      }
      case Part::Mesh:
      case Part::Particles:
      case Part::Bar:
      case Part::GroundShadow:
      case Part::Label:
        // Enabled state is checked later, when the part is drawn.
        if (shown) drawnParts_.emplace_back(part, c.get());
        break;
    }
  }
  for (std::size_t i = first; i < drawnParts_.size(); ++i) {
    const auto [part, c] = drawnParts_[i];
    if (part == Part::Mesh) {
      const auto* mesh = static_cast<const MeshRenderer*>(c);
      if (mesh->enabled()) addMeshRenderer(*mesh, object, world, outline, *w.meshes, w.bounds);
    } else if (part == Part::GroundShadow) {
      const auto* shadow = static_cast<const ContactShadow*>(c);
      if (w.groundShadows == nullptr || !shadow->enabled()) continue;
      // One radius has to serve for both ground axes, so the scale is taken from the x axis alone.
      const float scale = glm::length(glm::vec3(world[0]));
      w.groundShadows->push_back({glm::vec3(world[3]), shadow->radius * scale, shadow->opacity});
      ++stats_.groundShadows;
    } else if (part == Part::Particles) {
      const auto* system = static_cast<const ParticleSystem*>(c);
      if (w.particles == nullptr || !system->enabled()) continue;
      const std::vector<Particle>& live = system->particles();
      const std::size_t n = live.size();
      // Rounding up keeps at least one particle of a live system at any scale above zero.
      const auto drawn = static_cast<std::size_t>(
          std::ceil(static_cast<double>(n) * std::clamp(w.particleScale, 0.0f, 1.0f)));
      for (std::size_t k = 0; k < drawn; ++k) {
        // Thins out evenly along the list instead of cutting off its end. With 10 live particles
        // at scale 0.25, 3 are drawn: indices 0, 3 and 6.
        const Particle& p = live[drawn == n ? k : k * n / drawn];
        w.particles->push_back({p.position, p.size, p.color});
      }
      stats_.particles += static_cast<int>(drawn);
    } else if (part == Part::Label) {
      // A text outside every canvas is a label in the world (a unit's level).
      const auto* text = static_cast<const ui::Text*>(c);
      if (w.bars == nullptr || underCanvas || !text->enabled() || text->text.empty()) continue;
      // Kept for buildWorldLabels(), which projects it to the screen once the walk is over. The
      // pointer is used within the same build, and the list is cleared at the start of the next.
      worldLabels_.emplace_back(glm::vec3(world[3]), text);
    } else {
      // A slider outside every canvas is a bar in the world, facing the camera.
      const auto* slider = static_cast<const ui::Slider*>(c);
      if (w.bars == nullptr || underCanvas || !slider->enabled()) continue;
      WorldBar bar;
      bar.position = glm::vec3(world[3]);
      bar.fill = slider->normalizedValue();
      const glm::vec2 scale(glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])));
      const auto* rect = object.getComponent<ui::RectTransform>();
      // Without a RectTransform the bar keeps the default size of WorldBar; either size is scaled
      // by the object's world scale.
      bar.size = (rect != nullptr ? rect->sizeDelta : bar.size) * scale;
      if (const ui::RectTransform* fill = slider->fillRect.get()) {
        if (const auto* image = fill->gameObject().getComponent<ui::Image>())
          bar.fillColor = image->color;
      }
      const ui::Image* back = object.getComponent<ui::Image>();
      // The object's own image gives the back colour first, then a child named "Background"; with
      // neither, the default stays.
      if (back == nullptr) {
        if (const Transform* background = object.transform().find("Background"))
          back = background->gameObject().getComponent<ui::Image>();
      }
      if (back != nullptr) bar.backColor = back->color;
      w.bars->push_back(bar);
      ++stats_.bars;
    }
  }
  // drawnParts_ is one list shared by the whole recursion. It is cut back to where this object
  // began before the children add theirs, so no object draws another's parts and the memory is
  // reused.
  drawnParts_.resize(first);
  // outline and underCanvas are by-value parameters, so changes made above reach the descendants
  // but not the siblings.
  for (const Transform* child : object.transform().children())
    walk(child->gameObject(), world * localMatrix(*child), outline, underCanvas, w);
}

void SceneRenderer::appendMeshes(const GameObject& root, const glm::mat4& rootWorld,
                                 int cullingMask, std::vector<MeshDraw>& out, WorldBox* bounds) {
  // Collects meshes alone: the other outputs stay null, so particles, bars, labels and ground
  // shadows are skipped.
  Walk w;
  w.cullingMask = cullingMask;
  w.meshes = &out;
  w.bounds = bounds;
  // rootWorld stands in for the root's own transform, which is not read; this lets a model be
  // placed anywhere. Draws are added to the list without clearing it.
  walk(root, rootWorld, nullptr, false, w);
}

// UI ----------------------------------------------------------------------------------------------

void SceneRenderer::buildUi(const Scene& scene, glm::ivec2 size) {
  const std::vector<ui::UiDrawItem> items = ui::collectUiDrawList(scene);
  if (items.empty()) return;
  Vec2 screen = Input::instance().screenSize();
  // Before input knows a screen size, the picture's own size is used, which makes the scale below
  // 1 and avoids dividing by zero.
  if (screen.x <= 0.0f || screen.y <= 0.0f) screen = Vec2(size);
  // UI rectangles are in input pixels; a picture of another size is scaled to fit.
  const glm::vec2 k = glm::vec2(size) / screen;

  for (const ui::UiDrawItem& item : items) {
    const ui::Graphic& graphic = *item.graphic;
    const GameObject& object = graphic.gameObject();
    const ui::Rect& r = item.screenRect;
    // Canvas rectangles have y upwards, frame rectangles downwards, so the top edge comes from
    // max.y. On a screen 600 high at scale 1, y from 20 to 60 becomes y = 540 with height 40.
    UiRect rect{{r.min.x * k.x, (screen.y - r.max.y) * k.y}, {r.width() * k.x, r.height() * k.y}};
    // Also keeps the aspect ratio below from dividing by a zero height.
    if (rect.size.x <= 0.0f || rect.size.y <= 0.0f) continue;
    const float unit = ui::placementOf(object).scale.y * k.y;  // pixels per canvas unit

    // Shadow and Outline components of the object (Outline derives from Shadow).
    std::optional<TextEffect> outline;
    std::vector<TextEffect> shadows;
    // Finds outlines too, because of the inheritance; the dynamic cast below tells them apart.
    for (const ui::Shadow* effect : object.getComponents<ui::Shadow>()) {
      if (!effect->enabled()) continue;
      TextEffect e;
      e.color = effect->effectColor;
      if (effect->useGraphicAlpha) e.color.a *= item.color.a;
      if (dynamic_cast<const ui::Outline*>(effect) != nullptr) {
        // An outline spreads to both sides, so the sign of its distance has no meaning. The first
        // enabled one is used.
        e.distance = glm::abs(effect->effectDistance) * unit;
        if (!outline) outline = e;
      } else {
        // Effect distances have y upwards as well, so y is negated for the frame.
        e.distance = glm::vec2(effect->effectDistance.x, -effect->effectDistance.y) * unit;
        shadows.push_back(e);
      }
    }

    if (const auto* image = dynamic_cast<const ui::Image*>(&graphic)) {
      UiElement element;
      element.rect = rect;
      element.rotationDegrees = item.rotationDegrees;
      UiImage picture;
      picture.color = item.color;
      picture.shape = image->shape == ui::ImageShape::Ellipse    ? UiShape::Ellipse
                      : image->shape == ui::ImageShape::Triangle ? UiShape::Triangle
                                                                 : UiShape::Rectangle;
      if (image->sprite && image->sprite->pixels) {
        const ui::Sprite& sprite = *image->sprite;
        picture.sprite = spriteTexture(sprite.pixels);
        // The sprite stores a corner and a size, the frame two corners: (0.25, 0.5, 0.25, 0.5)
        // becomes (0.25, 0.5, 0.5, 1).
        picture.uvRect = {sprite.uvRect.x, sprite.uvRect.y, sprite.uvRect.x + sprite.uvRect.z,
                          sprite.uvRect.y + sprite.uvRect.w};
        if (image->preserveAspect && sprite.size.x > 0.0f && sprite.size.y > 0.0f) {
          const float aspect = sprite.size.x / sprite.size.y;
          glm::vec2 fitted = element.rect.size;
          // Shrinks the side that is too long, then centres the result. A sprite of aspect 2 in a
          // 200 by 50 box becomes 100 by 50, moved right by 50.
          if (fitted.x / fitted.y > aspect) {
            fitted.x = fitted.y * aspect;
          } else {
            fitted.y = fitted.x / aspect;
          }
          element.rect.position += (element.rect.size - fitted) * 0.5f;
          element.rect.size = fitted;
        }
      }
      // Comes after the aspect fit, so the fraction applies to the visible picture and not to the
      // empty margins.
      if (image->type == ui::ImageType::Filled) applyFill(*image, element.rect, picture);
      element.image = picture;
      // An image has no effect fields of its own, so shadows and outlines are copies in the
      // effect's colour. They are added before the picture so that they lie behind it.
      auto copyAt = [&](const TextEffect& effect, glm::vec2 offset) {
        UiElement copy = element;
        copy.rect.position += offset;
        copy.image->color = effect.color;
        frame_.ui.push_back(copy);
        ++stats_.ui;
      };
      for (const TextEffect& s : shadows)
        copyAt(s, s.distance);
      if (outline) {
        // Four copies, one shifted towards each corner, together show as a border around the
        // picture.
        const glm::vec2 d = outline->distance;
        for (const glm::vec2 corner : {glm::vec2(d.x, d.y), glm::vec2(-d.x, d.y),
                                       glm::vec2(d.x, -d.y), glm::vec2(-d.x, -d.y)}) {
          copyAt(*outline, corner);
        }
      }
      frame_.ui.push_back(element);
      ++stats_.ui;
    } else if (const auto* text = dynamic_cast<const ui::Text*>(&graphic)) {
      if (text->text.empty() || item.color.a <= 0.0f) continue;
      UiElement element;
      element.rect = rect;
      UiText label;
      label.text = text->text;
      label.pixelSize = static_cast<float>(text->fontSize) * unit;
      label.color = item.color;
      label.alignX = alignX(text->alignment);
      label.alignY = alignY(text->alignment);
      label.bold =
          text->fontStyle == ui::FontStyle::Bold || text->fontStyle == ui::FontStyle::BoldAndItalic;
      // Text carries its effects in the label instead of as copies, and it has room for one
      // shadow: the first enabled one.
      label.outline = outline;
      if (!shadows.empty()) label.shadow = shadows.front();
      element.text = std::move(label);
      frame_.ui.push_back(std::move(element));
      ++stats_.ui;
    }
  }
}

void SceneRenderer::buildWorldLabels(glm::ivec2 size) {
  Vec2 screen = Input::instance().screenSize();
  if (screen.x <= 0.0f || screen.y <= 0.0f) screen = Vec2(size);
  // Scaled by height alone, so letters keep their proportions when the picture's aspect differs
  // from the screen's.
  const float k = static_cast<float>(size.y) / screen.y;  // pixels per input pixel
  for (const auto& [position, text] : worldLabels_) {
    const std::optional<glm::vec3> at = worldToScreen(frame_.camera, size, position);
    // A depth outside 0..1 lies in front of the near plane or beyond the far plane, where the
    // label's object would not be seen either.
    if (!at || at->z < 0.0f || at->z > 1.0f) continue;
    glm::vec2 box(120.0f, 24.0f);
    if (const auto* rect = text->gameObject().getComponent<ui::RectTransform>())
      box = rect->sizeDelta;
    box *= k;
    UiElement element;
    // The box is centred on the projected point, and so is the text within it.
    element.rect = {glm::vec2(at->x, at->y) - box * 0.5f, box};
    UiText label;
    label.text = text->text;
    label.pixelSize = static_cast<float>(text->fontSize) * k;
    label.color = text->color;
    label.alignX = TextAlignX::Center;
    label.alignY = TextAlignY::Middle;
    label.bold =
        text->fontStyle == ui::FontStyle::Bold || text->fontStyle == ui::FontStyle::BoldAndItalic;
    // A label stays on one line even when it is wider than its box.
    label.wrap = false;
    // Readable over any ground: a dark outline.
    label.outline = TextEffect{{0.0f, 0.0f, 0.0f, 0.85f}, glm::vec2(1.5f * k)};
    element.text = std::move(label);
    frame_.ui.push_back(std::move(element));
    ++stats_.ui;
  }
}

// Frames ------------------------------------------------------------------------------------------

const RenderFrame& SceneRenderer::build(const Scene& scene, glm::ivec2 size) {
  // A minimised window can report zero size; one pixel keeps the divisions by width and height
  // valid.
  size = glm::max(size, glm::ivec2(1));
  applyQuality();
  // Runs before any lookup, so entries of destroyed terrains and freed pictures are gone before
  // this frame adds its own.
  sweepCaches();
  const RenderQuality& quality = RenderQuality::current();
  // The lists keep their memory when cleared, so a steady scene needs few allocations from frame
  // to frame.
  frame_.meshes.clear();
  frame_.particles.clear();
  frame_.bars.clear();
  frame_.groundShadows.clear();
  frame_.ui.clear();
  worldLabels_.clear();
  stats_ = {};

  const Camera* camera = Camera::main(scene);
  if (camera == nullptr) {
    // Nothing to see the world through: the UI over black.
    frame_.camera = CameraView{};
    frame_.camera.viewport = size;
    frame_.sky.enabled = false;
    frame_.sky.clearColor = {0.0f, 0.0f, 0.0f, 1.0f};
    frame_.fog.enabled = false;
    frame_.shadows.enabled = false;
    // The world is not walked here, so there are no meshes and no world labels, but menus and the
    // overlay still show.
    buildUi(scene, size);
    appendOverlay(size);
    return frame_;
  }
  frame_.camera = cameraViewOf(*camera, size);
  // Replaces position and rotation only; field of view, clip planes and culling mask remain the
  // camera's.
  if (viewOverride) {
    frame_.camera.position = viewOverride->position;
    frame_.camera.rotation = viewOverride->rotation;
  }

  Walk w;
  w.cullingMask = camera->cullingMask;
  w.particleScale = quality.particleScale;
  w.meshes = &frame_.meshes;
  w.particles = &frame_.particles;
  w.bars = &frame_.bars;
  w.groundShadows = &frame_.groundShadows;
  for (const Transform* root : scene.rootTransforms())
    walk(root->gameObject(), localMatrix(*root), nullptr, false, w);

  // Declared outside the expression because look may refer to it for the rest of the function.
  const RenderSettings fallback;
  const RenderSettings& look = w.settings != nullptr ? *w.settings : fallback;
  // An ambient colour from the quality settings wins over the scene's.
  frame_.ambient = glm::vec3(quality.ambientLight.value_or(look.ambient));
  // Resets to the defaults first, undoing what a build without a camera wrote into the reused
  // frame.
  frame_.sky = SkySettings{};
  frame_.sky.zenith = glm::vec3(look.skyTop);
  frame_.sky.horizon = glm::vec3(look.skyHorizon);
  // The ground is halfway between the horizon colour and a fixed grey: a red of 0.65 at the
  // horizon gives 0.55.
  frame_.sky.ground = glm::mix(glm::vec3(look.skyHorizon), glm::vec3(0.45f, 0.47f, 0.45f), 0.5f);
  // Needs settings in the scene and a range longer than zero, so the fallback's values never
  // switch fog on.
  frame_.fog.enabled = w.settings != nullptr && look.fogEnd > look.fogStart;
  frame_.fog.color = glm::vec3(look.fogColor);
  frame_.fog.start = look.fogStart;
  frame_.fog.end = look.fogEnd;

  if (w.light != nullptr) {
    frame_.light.direction = w.light->transform().forward();
    frame_.light.color = glm::vec3(w.light->color);
    frame_.light.intensity = w.light->intensity;
  } else {
    // The frame is reused, so without this the light of an earlier build would go on shining.
    frame_.light.intensity = 0.0f;  // ambient light alone
  }
  // The quality settings, the light itself and a positive distance must all allow shadows.
  frame_.shadows.enabled =
      quality.shadows && w.light != nullptr && w.light->shadows && quality.shadowDistance > 0.0f;
  frame_.shadows.distance = quality.shadowDistance;
  frame_.shadows.cascades = quality.shadowCascades;
  frame_.shadows.mapResolution = quality.shadowResolution;
  frame_.shadows.projection = projectionOf(quality.shadowProjection);

  // The order of these calls is the stacking order: labels lie under the canvases, and the overlay
  // lies over both.
  buildWorldLabels(size);
  buildUi(scene, size);
  appendOverlay(size);
  // Refers to a member that the next build overwrites, so a caller who needs the frame for longer
  // must copy it.
  return frame_;
}

void SceneRenderer::appendOverlay(glm::ivec2 size) {
  // A house ad covers the whole picture while it plays.
  if (const std::optional<AdPanelState> ad = AdService::instance().panel())
    appendAdPanel(*ad, size, frame_.ui);
}

void SceneRenderer::render(const Scene& scene) {
  // The renderer draws at the drawable size whatever the frame's viewport says.
  build(scene, renderer_.context().drawableSize());
  renderer_.render(frame_);
}

}  // namespace platform
