#pragma once
// Draws a RenderFrame with OpenGL 3.3 core into the context's window or offscreen buffer, into an
// image, or into a texture. Owns every GPU resource: meshes, textures, fonts, shadow maps.

#include <filesystem>
#include <memory>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/render/Image.h"
#include "platform/render/MeshData.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderHandles.h"

namespace platform {

/// Anisotropic texture filtering modes.
enum class AnisotropicFiltering {
  Off,       ///< plain trilinear
  On,        ///< moderate (4×) on mipmapped textures
  ForcedOn,  ///< the most the driver offers on mipmapped textures
};

/// Quality settings that hold across frames.
struct RendererSettings {
  int msaaSamples = 4;       ///< 0, 2, 4 or 8; more than the driver offers is clamped
  int textureReduction = 0;  ///< texture quality: each step halves the resolution shown
  AnisotropicFiltering anisotropic = AnisotropicFiltering::On;
};

/// How a texture is sampled.
struct TextureOptions {
  bool mipmaps = true;
  bool repeat = true;          ///< wrap uvs outside 0..1, else clamp to the edge
  bool smooth = true;          ///< linear filtering, else nearest (pixel art)
  bool followsQuality = true;  ///< the texture reduction setting applies to it
};

/// Counts for the last frame drawn.
struct RenderStats {
  int drawCalls = 0;        ///< every draw call, shadow and UI passes included
  int shadowDrawCalls = 0;  ///< of which in shadow maps
  int batches = 0;          ///< mesh batches in the main view
  int instances = 0;        ///< meshes drawn in the main view
  int culled = 0;           ///< mesh draws skipped: outside the view or mesh gone
  long long triangles = 0;  ///< triangles of meshes in the main view
};

/// Where the renderer finds its fonts.
struct RendererConfig {
  /// Folder holding DejaVuSans.ttf and DejaVuSans-Bold.ttf; empty: the fonts folder of the assets
  /// (IRONFIELD_ASSETS, else the source tree's assets).
  std::filesystem::path fontDirectory;
};

/// The OpenGL renderer. Needs its context current on the calling thread for its whole life.
class Renderer {
 public:
  explicit Renderer(RenderContext& context, const RendererConfig& config = {});
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer();

  /// False when the shaders could not be built (the reason is logged); render() then only clears.
  bool ready() const;
  /// The context drawn into.
  RenderContext& context() const;

  /// Uploads a mesh; the empty handle when the mesh data is invalid.
  MeshHandle createMesh(const MeshData& mesh);
  /// Frees a mesh; its handle and copies of it become stale.
  void destroyMesh(MeshHandle mesh);
  /// True while the mesh exists (false for the empty handle and after destroyMesh).
  bool alive(MeshHandle mesh) const;
  /// The built-in mesh of a primitive (owned by the renderer, not to be destroyed). Round ones come
  /// with simpler levels of detail for small draws and shadows.
  MeshHandle primitive(Primitive primitive) const;
  /// Draws of `mesh` whose projected radius is under `belowPixels` use `simpler` instead, and
  /// shadow maps always use the end of the chain (at most two simpler levels are followed). An
  /// empty `simpler` removes the level.
  void setLod(MeshHandle mesh, MeshHandle simpler, float belowPixels);

  /// Uploads an RGBA picture (top row first); the empty handle for an empty picture.
  TextureHandle createTexture(const Image& image, const TextureOptions& options = {});
  /// Loads a PNG or JPEG file; the empty handle (and a logged reason) when it cannot be read.
  TextureHandle loadTexture(const std::filesystem::path& path, const TextureOptions& options = {});
  /// Frees a texture; its handle and copies of it become stale.
  void destroyTexture(TextureHandle texture);
  /// True while the texture exists.
  bool alive(TextureHandle texture) const;
  /// Pixels of a live texture, zero otherwise.
  glm::ivec2 textureSize(TextureHandle texture) const;

  /// Applies quality settings; multisample buffers are rebuilt on the next frame.
  void setSettings(const RendererSettings& settings);
  /// The settings in force.
  const RendererSettings& settings() const;
  /// Most multisample samples the driver offers.
  int maxMsaaSamples() const;

  /// Draws the frame to the context (window: shown by RenderContext::present()).
  void render(const RenderFrame& frame);
  /// Draws the frame into memory at `size` pixels and returns it; the context's output is
  /// untouched.
  Image renderToImage(const RenderFrame& frame, glm::ivec2 size);
  /// Draws the frame into a texture of `size` pixels, usable as a UI sprite or material texture.
  /// Reuses `target` when it is a live texture of that size, else makes a new one.
  TextureHandle renderToTexture(const RenderFrame& frame, glm::ivec2 size,
                                TextureHandle target = {});

  /// Waits until the GPU has finished everything submitted so far (for timing).
  void finish() const;

  /// The last frame drawn by render(), top row first.
  Image readPixels() const;
  /// Writes the last frame drawn by render() as a PNG file.
  [[nodiscard]] bool savePng(const std::filesystem::path& path) const;
  /// Counts of the last frame drawn (by any of the render calls).
  const RenderStats& stats() const;

  /// Pixels the text takes with the renderer's font, as the UI pass would lay it out.
  glm::vec2 measureText(std::string_view text, float pixelSize, bool bold = false,
                        float maxWidth = 0.0f) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
