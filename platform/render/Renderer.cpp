#include "platform/render/Renderer.h"

#include <epoxy/gl.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/CameraMath.h"
#include "platform/render/DrawBatcher.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/GlProgram.h"
#include "platform/render/Shaders.h"
#include "platform/render/ShadowCascades.h"
#include "platform/render/UiBatcher.h"

#ifndef IRONFIELD_ASSET_DIR
#define IRONFIELD_ASSET_DIR "assets"
#endif

namespace platform {
namespace {

constexpr GLuint kInstanceStride = sizeof(InstanceData);
constexpr int kMaterialUnit = 0;
constexpr int kShadowUnit = 1;
// Smallest height of a health bar on screen, as a fraction of the screen height (6 px at 720).
constexpr float kMinBarHeight = 6.0f / 720.0f;
// How much a far bar may grow towards that height. Beyond it the bar shrinks with its unit, so
// that a large battle seen from afar shows its fighters, not a wall of bars over the front.
constexpr float kMaxBarGrowth = 2.5f;

std::filesystem::path defaultFontDirectory() {
  const char* assets = std::getenv("IRONFIELD_ASSETS");
  return std::filesystem::path(assets != nullptr && *assets != 0 ? assets : IRONFIELD_ASSET_DIR) /
         "fonts";
}

// The lit shader works with gamma 2 (see Shaders.cpp).
glm::vec3 toLinear(glm::vec3 c) {
  return c * c;
}

// Colour buffer + depth, multisampled or not, optionally resolving into a texture.
struct SceneTarget {
  glm::ivec2 size{0};
  int samples = 0;
  GLuint resolveFbo = 0;
  GLuint colorTexture = 0;  // what resolve draws into; owned unless external
  GLuint depth = 0;         // depth for the single-sample case
  GLuint msaaFbo = 0;
  GLuint msaaColor = 0;
  GLuint msaaDepth = 0;
  bool ownsColor = true;

  SceneTarget() = default;
  SceneTarget(const SceneTarget&) = delete;
  SceneTarget& operator=(const SceneTarget&) = delete;
  ~SceneTarget() { destroy(); }

  bool matches(glm::ivec2 s, int n) const { return resolveFbo != 0 && size == s && samples == n; }

  void create(glm::ivec2 s, int n, GLuint externalColor = 0) {
    destroy();
    size = s;
    samples = n;
    ownsColor = externalColor == 0;
    colorTexture = externalColor;
    if (ownsColor) {
      glGenTextures(1, &colorTexture);
      glBindTexture(GL_TEXTURE_2D, colorTexture);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.x, s.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    if (n == 0) {
      glGenRenderbuffers(1, &depth);
      glBindRenderbuffer(GL_RENDERBUFFER, depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, s.x, s.y);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    } else {
      glGenFramebuffers(1, &msaaFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
      glGenRenderbuffers(1, &msaaColor);
      glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, s.x, s.y);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
      glGenRenderbuffers(1, &msaaDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH_COMPONENT24, s.x, s.y);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      spdlog::error("render target {}x{} with {} samples is incomplete", s.x, s.y, n);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  void destroy() {
    if (resolveFbo != 0) glDeleteFramebuffers(1, &resolveFbo);
    if (msaaFbo != 0) glDeleteFramebuffers(1, &msaaFbo);
    if (ownsColor && colorTexture != 0) glDeleteTextures(1, &colorTexture);
    for (GLuint* rb : {&depth, &msaaColor, &msaaDepth}) {
      if (*rb != 0) glDeleteRenderbuffers(1, rb);
      *rb = 0;
    }
    resolveFbo = msaaFbo = colorTexture = 0;
    size = glm::ivec2(0);
  }

  GLuint drawFbo() const { return msaaFbo != 0 ? msaaFbo : resolveFbo; }
};

// A growable GL buffer refilled every frame.
struct StreamBuffer {
  GLuint id = 0;
  std::size_t capacity = 0;

  void upload(const void* data, std::size_t bytes) {
    if (id == 0) glGenBuffers(1, &id);
    glBindBuffer(GL_ARRAY_BUFFER, id);
    if (bytes > capacity) {
      capacity = std::max<std::size_t>(bytes, capacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    } else {
      // Orphan the old storage so the driver need not wait for last frame's draws.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
  }
  ~StreamBuffer() {
    if (id != 0) glDeleteBuffers(1, &id);
  }
};

struct MeshSlot {
  std::uint32_t generation = 0;
  bool live = false;
  GLuint vao = 0;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  GLsizei indexCount = 0;
  BoundingSphere bounds;
  MeshHandle simpler;  // next level of detail, may be empty or stale
  float belowPixels = 0.0f;
};

struct TextureSlot {
  std::uint32_t generation = 0;
  bool live = false;
  GLuint id = 0;
  glm::ivec2 size{0};
  int levels = 1;
  TextureOptions options;
};

struct ParticleInstance {
  glm::vec4 positionSize;
  glm::vec4 color;
};

struct BarInstance {
  glm::vec4 positionFill;
  glm::vec2 size;
  glm::vec4 fillColor;
  glm::vec4 backColor;
};

}  // namespace

struct Renderer::Impl {
  RenderContext& context;
  RendererSettings settings;
  bool ready = false;
  int maxSamples = 0;
  float maxAnisotropy = 1.0f;  // 1: not supported

  std::vector<MeshSlot> meshes;
  std::vector<std::uint32_t> freeMeshes;
  std::vector<TextureSlot> textures;
  std::vector<std::uint32_t> freeTextures;
  std::array<MeshHandle, 6> primitives{};
  std::vector<MeshHandle> primitiveLods;  // simpler levels owned with the primitives
  GLuint whiteTexture = 0;

  GlProgram standard;
  GlProgram unlit;
  GlProgram shadow;
  GlProgram sky;
  GlProgram particle;
  GlProgram bar;
  GlProgram ui;

  StreamBuffer instanceBuffer;
  StreamBuffer particleBuffer;
  StreamBuffer barBuffer;
  StreamBuffer uiBuffer;
  GLuint emptyVao = 0;
  // The UI is screen-aligned: its sprites are sampled without anisotropy (which softens 1:1 texels
  // on some drivers), smooth or sharp as the texture asks.
  GLuint uiSmoothSampler = 0;
  GLuint uiSharpSampler = 0;
  GLuint particleVao = 0;
  GLuint barVao = 0;
  GLuint uiVao = 0;

  GLuint shadowTexture = 0;
  GLuint shadowFbo = 0;
  int shadowResolution = 0;
  int shadowLayers = 0;

  std::shared_ptr<const FontAtlas> regularFont;
  std::shared_ptr<const FontAtlas> boldFont;
  GLuint regularFontTexture = 0;
  GLuint boldFontTexture = 0;

  SceneTarget mainTarget;
  SceneTarget imageTarget;
  std::unordered_map<std::uint32_t, std::unique_ptr<SceneTarget>> textureTargets;

  DrawBatcher batcher;
  UiBatcher uiBatcher;
  std::vector<ParticleInstance> particleScratch;
  std::vector<std::pair<float, std::uint32_t>> particleOrder;
  std::vector<BarInstance> barScratch;
  RenderStats stats;

  explicit Impl(RenderContext& c) : context(c) {}

  // Handle lookups --------------------------------------------------------------------------------

  const MeshSlot* mesh(MeshHandle handle) const {
    if (handle.index == 0 || handle.index > meshes.size()) return nullptr;
    const MeshSlot& slot = meshes[handle.index - 1];
    return slot.live && slot.generation == handle.generation ? &slot : nullptr;
  }
  const TextureSlot* texture(TextureHandle handle) const {
    if (handle.index == 0 || handle.index > textures.size()) return nullptr;
    const TextureSlot& slot = textures[handle.index - 1];
    return slot.live && slot.generation == handle.generation ? &slot : nullptr;
  }
  std::uint32_t textureSlotOf(TextureHandle handle) const {
    return texture(handle) != nullptr ? handle.index : 0;
  }
  GLuint textureId(std::uint32_t slot) const {
    return slot == 0 ? whiteTexture : textures[slot - 1].id;
  }

  // Setup -----------------------------------------------------------------------------------------

  bool buildPrograms() {
    bool ok = standard.build("Standard", shaders::kMeshVertex, shaders::kStandardFragment);
    ok = unlit.build("Unlit/UnlitAlphaWithFade", shaders::kMeshVertex, shaders::kUnlitFragment) &&
         ok;
    ok = shadow.build("shadow caster", shaders::kShadowVertex, shaders::kShadowFragment) && ok;
    ok = sky.build("sky", shaders::kSkyVertex, shaders::kSkyFragment) && ok;
    ok = particle.build("particle", shaders::kParticleVertex, shaders::kParticleFragment) && ok;
    ok = bar.build("world bar", shaders::kBarVertex, shaders::kBarFragment) && ok;
    ok = ui.build("ui", shaders::kUiVertex, shaders::kUiFragment) && ok;
    if (!ok) return false;
    for (GlProgram* p : {&standard, &unlit}) {
      p->use();
      p->set("uTexture", kMaterialUnit);
      p->set("uShadowMap", kShadowUnit);
    }
    ui.use();
    ui.set("uSprite", 0);
    ui.set("uFont", 1);
    ui.set("uBoldFont", 2);
    return true;
  }

  void createVertexArrays() {
    glGenVertexArrays(1, &emptyVao);
    glGenSamplers(1, &uiSmoothSampler);
    glGenSamplers(1, &uiSharpSampler);
    for (GLuint sampler : {uiSmoothSampler, uiSharpSampler}) {
      const bool smooth = sampler == uiSmoothSampler;
      glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                          smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
      glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // Particles and bars: corners come from gl_VertexID, everything else per instance.
    particleBuffer.upload(nullptr, 0);
    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer.id);
    for (GLuint a = 0; a < 2; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }

    barBuffer.upload(nullptr, 0);
    glGenVertexArrays(1, &barVao);
    glBindVertexArray(barVao);
    glBindBuffer(GL_ARRAY_BUFFER, barBuffer.id);
    for (GLuint a = 0; a < 4; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }

    uiBuffer.upload(nullptr, 0);
    glGenVertexArrays(1, &uiVao);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer.id);
    for (GLuint a = 0; a < 5; ++a)
      glEnableVertexAttribArray(a);
    glBindVertexArray(0);
  }

  GLuint uploadFont(const FontAtlas& atlas) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, atlas.pixels().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
  }

  void loadFonts(const RendererConfig& config) {
    const std::filesystem::path dir =
        config.fontDirectory.empty() ? defaultFontDirectory() : config.fontDirectory;
    std::string error;
    regularFont = FontAtlas::shared(dir / "DejaVuSans.ttf", &error);
    if (!regularFont) spdlog::error("no text will be drawn: {}", error);
    boldFont = FontAtlas::shared(dir / "DejaVuSans-Bold.ttf", &error);
    if (!boldFont) spdlog::warn("bold text falls back to regular: {}", error);
    if (regularFont) regularFontTexture = uploadFont(*regularFont);
    if (boldFont) boldFontTexture = uploadFont(*boldFont);
  }

  // Textures --------------------------------------------------------------------------------------

  void applySampling(const TextureSlot& slot) {
    glBindTexture(GL_TEXTURE_2D, slot.id);
    const bool mip = slot.options.mipmaps && slot.levels > 1;
    const int base = mip && slot.options.followsQuality
                         ? std::clamp(settings.textureReduction, 0, slot.levels - 1)
                         : 0;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
    // Only the levels that exist, so a mipmapping sampler never finds the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mip ? slot.levels - 1 : 0);
    if (maxAnisotropy > 1.0f) {
      float anisotropy = 1.0f;
      if (mip && settings.anisotropic == AnisotropicFiltering::On) anisotropy = 4.0f;
      if (mip && settings.anisotropic == AnisotropicFiltering::ForcedOn) anisotropy = maxAnisotropy;
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                      std::min(anisotropy, maxAnisotropy));
    }
  }

  TextureHandle addTexture(GLuint id, glm::ivec2 size, int levels, const TextureOptions& options) {
    std::uint32_t index;
    if (!freeTextures.empty()) {
      index = freeTextures.back();
      freeTextures.pop_back();
    } else {
      textures.emplace_back();
      index = static_cast<std::uint32_t>(textures.size() - 1);
    }
    TextureSlot& slot = textures[index];
    ++slot.generation;
    slot.live = true;
    slot.id = id;
    slot.size = size;
    slot.levels = levels;
    slot.options = options;
    applySampling(slot);
    return {index + 1, slot.generation};
  }

  // Shadow maps -----------------------------------------------------------------------------------

  void ensureShadowMap(int resolution, int layers) {
    if (shadowTexture != 0 && shadowResolution == resolution && shadowLayers == layers) return;
    if (shadowTexture == 0) glGenTextures(1, &shadowTexture);
    if (shadowFbo == 0) glGenFramebuffers(1, &shadowFbo);
    glBindTexture(GL_TEXTURE_2D_ARRAY, shadowTexture);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT24, resolution, resolution, layers, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    shadowResolution = resolution;
    shadowLayers = layers;
  }

  // Drawing ---------------------------------------------------------------------------------------

  void bindInstances(const MeshSlot& slot, std::uint32_t firstInstance) {
    glBindVertexArray(slot.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer.id);
    const std::size_t base = static_cast<std::size_t>(firstInstance) * kInstanceStride;
    for (GLuint column = 0; column < 4; ++column) {
      glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                            reinterpret_cast<const void*>(base + column * sizeof(glm::vec4)));
    }
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                          reinterpret_cast<const void*>(base + offsetof(InstanceData, color)));
  }

  // `patterned`: the bound program reads the batches' ground pattern (the lit pass).
  void drawBatches(const std::vector<DrawBatch>& batches, bool bindTextures, bool countView,
                   GlProgram* patterned = nullptr) {
    int pattern = -1;
    for (const DrawBatch& batch : batches) {
      const MeshSlot& slot = meshes[batch.meshSlot - 1];
      bindInstances(slot, batch.firstInstance);
      if (bindTextures) glBindTexture(GL_TEXTURE_2D, textureId(batch.textureSlot));
      if (patterned != nullptr && static_cast<int>(batch.pattern) != pattern) {
        pattern = static_cast<int>(batch.pattern);
        patterned->set("uPattern", pattern);
      }
      glDrawElementsInstanced(GL_TRIANGLES, slot.indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(batch.instanceCount));
      ++stats.drawCalls;
      if (countView) {
        ++stats.batches;
        stats.instances += static_cast<int>(batch.instanceCount);
        stats.triangles += static_cast<long long>(slot.indexCount / 3) * batch.instanceCount;
      }
    }
  }

  void renderShadows(const std::vector<ShadowCascade>& cascades, const ShadowSettings& settingsIn) {
    const int resolution = std::clamp(settingsIn.mapResolution, 16, 8192);
    ensureShadowMap(resolution, static_cast<int>(cascades.size()));
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glViewport(0, 0, resolution, resolution);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    shadow.use();
    for (std::size_t c = 0; c < cascades.size(); ++c) {
      glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadowTexture, 0,
                                static_cast<GLint>(c));
      glClear(GL_DEPTH_BUFFER_BIT);
      shadow.set("uViewProjection", cascades[c].viewProjection);
      const int before = stats.drawCalls;
      drawBatches(batcher.shadow()[c], false, false);
      stats.shadowDrawCalls += stats.drawCalls - before;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  void setLitUniforms(const RenderFrame& frame, const glm::mat4& viewProjection, glm::vec3 forward,
                      const std::vector<ShadowCascade>& cascades) {
    standard.use();
    standard.set("uViewProjection", viewProjection);
    standard.set("uCameraPosition", frame.camera.position);
    standard.set("uCameraForward", forward);
    const float lightLength = glm::length(frame.light.direction);
    const glm::vec3 lightDirection =
        lightLength > 1e-6f ? frame.light.direction / lightLength : glm::vec3(0, -1, 0);
    standard.set("uLightDirection", lightDirection);
    standard.set("uLightColor",
                 toLinear(frame.light.color) * std::max(frame.light.intensity, 0.0f));
    // Ambient comes from the sky above, a little tinted by it, and the ground's bounce below.
    const glm::vec3 ambient = toLinear(frame.ambient);
    const glm::vec3 zenith = toLinear(frame.sky.zenith);
    const float zenithPeak = std::max({zenith.r, zenith.g, zenith.b, 1e-3f});
    standard.set("uAmbientSky", ambient * glm::mix(glm::vec3(1.0f), zenith / zenithPeak, 0.25f));
    standard.set("uAmbientGround", ambient * 0.5f);
    standard.set("uFogEnabled", frame.fog.enabled ? 1 : 0);
    standard.set("uFogColor", toLinear(frame.fog.color));
    standard.set("uFogRange", glm::vec2(frame.fog.start, frame.fog.end));
    standard.set("uCascadeCount", static_cast<int>(cascades.size()));
    glm::vec4 ends(0.0f);
    glm::vec4 texels(0.0f);
    std::array<glm::mat4, 4> matrices{};
    for (std::size_t c = 0; c < cascades.size() && c < 4; ++c) {
      ends[static_cast<int>(c)] = cascades[c].splitFar;
      texels[static_cast<int>(c)] = cascades[c].texelSize;
      matrices[c] = cascades[c].viewProjection;
    }
    glUniformMatrix4fv(standard.location("uShadowMatrices"), 4, GL_FALSE, &matrices[0][0][0]);
    standard.set("uCascadeEnds", ends);
    standard.set("uTexelSizes", texels);
    standard.set("uShadowDistance", cascades.empty() ? 0.0f : cascades.back().splitFar);
    standard.set("uShadowStrength", std::clamp(frame.shadows.strength, 0.0f, 1.0f));
    standard.set("uShadowMapSize", static_cast<float>(std::max(shadowResolution, 1)));
  }

  void drawParticles(const RenderFrame& frame, const glm::mat4& viewProjection, glm::vec3 right,
                     glm::vec3 up) {
    if (frame.particles.empty()) return;
    particleOrder.clear();
    for (std::size_t i = 0; i < frame.particles.size(); ++i) {
      const glm::vec3 d = frame.particles[i].position - frame.camera.position;
      particleOrder.emplace_back(glm::dot(d, d), static_cast<std::uint32_t>(i));
    }
    std::stable_sort(particleOrder.begin(), particleOrder.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    particleScratch.clear();
    for (const auto& [distance, index] : particleOrder) {
      const BillboardParticle& p = frame.particles[index];
      particleScratch.push_back({glm::vec4(p.position, p.size), p.color});
    }
    drawParticleScratch(viewProjection, right, up);
  }

  // One instanced draw of particleScratch's discs, spanned by the axes right and up.
  void drawParticleScratch(const glm::mat4& viewProjection, glm::vec3 right, glm::vec3 up) {
    glBindVertexArray(particleVao);
    particleBuffer.upload(particleScratch.data(),
                          particleScratch.size() * sizeof(ParticleInstance));
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), nullptr);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<const void*>(offsetof(ParticleInstance, color)));
    particle.use();
    particle.set("uViewProjection", viewProjection);
    particle.set("uCameraRight", right);
    particle.set("uCameraUp", up);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particleScratch.size()));
    ++stats.drawCalls;
  }

  // Contact shadows: the particle program's soft disc laid flat on the ground (its two axes x and
  // z), black. Every disc has the same colour, so the blending order does not matter.
  void drawGroundShadows(const RenderFrame& frame, const glm::mat4& viewProjection) {
    if (frame.groundShadows.empty()) return;
    particleScratch.clear();
    for (const GroundShadow& s : frame.groundShadows) {
      particleScratch.push_back(
          {glm::vec4(s.position + glm::vec3(0.0f, 0.06f, 0.0f), 2.0f * s.radius),
           glm::vec4(0.0f, 0.0f, 0.0f, std::clamp(s.opacity, 0.0f, 1.0f))});
    }
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    drawParticleScratch(viewProjection, glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  void drawBars(const RenderFrame& frame, const glm::mat4& viewProjection, glm::vec3 right,
                glm::vec3 up, int viewportHeight) {
    if (frame.bars.empty()) return;
    barScratch.clear();
    for (const WorldBar& b : frame.bars) {
      barScratch.push_back({glm::vec4(b.position, std::clamp(b.fill, 0.0f, 1.0f)), b.size,
                            b.fillColor, b.backColor});
    }
    glBindVertexArray(barVao);
    barBuffer.upload(barScratch.data(), barScratch.size() * sizeof(BarInstance));
    const auto stride = static_cast<GLsizei>(sizeof(BarInstance));
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(BarInstance, size)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(BarInstance, fillColor)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(BarInstance, backColor)));
    bar.use();
    bar.set("uViewProjection", viewProjection);
    bar.set("uCameraRight", right);
    bar.set("uCameraUp", up);
    bar.set("uMinHeight", 2.0f * kMinBarHeight);
    bar.set("uMaxGrowth", kMaxBarGrowth);
    bar.set("uViewportHeight", static_cast<float>(viewportHeight));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(barScratch.size()));
    ++stats.drawCalls;
  }

  void drawUi(const RenderFrame& frame, glm::ivec2 size) {
    if (frame.ui.empty()) return;
    uiBatcher.build(frame.ui, regularFont.get(), boldFont.get(),
                    [this](TextureHandle t) { return textureSlotOf(t); });
    if (uiBatcher.vertices().empty()) return;
    glBindVertexArray(uiVao);
    uiBuffer.upload(uiBatcher.vertices().data(), uiBatcher.vertices().size() * sizeof(UiVertex));
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, color)));
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, outlineColor)));
    glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, params)));
    ui.use();
    ui.set("uScreenSize", glm::vec2(size));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, regularFontTexture != 0 ? regularFontTexture : whiteTexture);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, boldFontTexture != 0      ? boldFontTexture
                                 : regularFontTexture != 0 ? regularFontTexture
                                                           : whiteTexture);
    glActiveTexture(GL_TEXTURE0);
    for (const UiBatch& batch : uiBatcher.batches()) {
      if (batch.clip) {
        // Scissor counts rows from the bottom.
        const glm::ivec2 p = glm::ivec2(glm::floor(batch.clip->position));
        const glm::ivec2 s = glm::ivec2(glm::ceil(batch.clip->size));
        glEnable(GL_SCISSOR_TEST);
        glScissor(p.x, size.y - (p.y + s.y), std::max(s.x, 0), std::max(s.y, 0));
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      glBindTexture(GL_TEXTURE_2D, textureId(batch.textureSlot));
      const bool smooth = batch.textureSlot == 0 || textures[batch.textureSlot - 1].options.smooth;
      glBindSampler(0, smooth ? uiSmoothSampler : uiSharpSampler);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.firstVertex),
                   static_cast<GLsizei>(batch.vertexCount));
      ++stats.drawCalls;
    }
    glBindSampler(0, 0);
    glDisable(GL_SCISSOR_TEST);
  }

  void renderInto(const RenderFrame& frame, SceneTarget& target) {
    stats = RenderStats{};
    const glm::ivec2 size = target.size;
    CameraView camera = frame.camera;
    camera.viewport = size;
    const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    const glm::mat4 view = viewMatrix(camera.position, camera.rotation);
    const glm::mat4 projection = projectionMatrix(camera, aspect);
    const glm::mat4 viewProjection = projection * view;
    const glm::quat rotation = glm::normalize(camera.rotation);
    const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    const glm::vec3 right = rotation * glm::vec3(1, 0, 0);
    const glm::vec3 up = rotation * glm::vec3(0, 1, 0);

    batcher.prepare(
        frame.meshes,
        [this](MeshHandle handle, DrawBatcher::MeshInfo& info) {
          const MeshSlot* m = mesh(handle);
          if (m == nullptr) return false;
          info = {};
          info.slot = handle.index;
          info.bounds = m->bounds;
          for (std::size_t level = 0; level < info.simpler.size(); ++level) {
            const MeshSlot* simpler = mesh(m->simpler);
            if (simpler == nullptr) break;
            info.simpler[level] = m->simpler.index;
            info.belowPixels[level] = m->belowPixels;
            m = simpler;
          }
          return true;
        },
        [this](TextureHandle t) { return textureSlotOf(t); });
    std::vector<ShadowCascade> cascades;
    if (frame.shadows.enabled) {
      cascades = computeShadowCascades(camera, aspect, frame.shadows, frame.light.direction,
                                       batcher.casterBounds());
    }
    const float pixelsPerUnit =
        static_cast<float>(size.y) /
        (2.0f * std::tan(glm::radians(std::clamp(camera.fovDegrees, 1.0f, 179.0f)) * 0.5f));
    batcher.build(frame.meshes, Frustum::fromMatrix(viewProjection), camera.position, forward,
                  pixelsPerUnit, cascades);
    stats.culled = batcher.culled();
    instanceBuffer.upload(batcher.instances().data(),
                          batcher.instances().size() * sizeof(InstanceData));

    if (!cascades.empty()) renderShadows(cascades, frame.shadows);

    glBindFramebuffer(GL_FRAMEBUFFER, target.drawFbo());
    const GLenum colorAttachment = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &colorAttachment);
    glViewport(0, 0, size.x, size.y);
    const glm::vec4 clear =
        frame.sky.enabled ? glm::vec4(frame.sky.horizon, 1.0f) : frame.sky.clearColor;
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Opaque geometry first, front faces only (clockwise on screen in the game's axes).
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    setLitUniforms(frame, viewProjection, forward, cascades);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D_ARRAY, shadowTexture);
    glActiveTexture(GL_TEXTURE0 + kMaterialUnit);
    drawBatches(batcher.opaque(), true, true, &standard);

    // Outline shells show only their inside faces: around the original mesh they peek out as a rim.
    if (!batcher.outline().empty()) {
      glCullFace(GL_FRONT);
      unlit.use();
      unlit.set("uViewProjection", viewProjection);
      glBindTexture(GL_TEXTURE_2D, whiteTexture);
      drawBatches(batcher.outline(), false, true);
      glCullFace(GL_BACK);
    }

    // The sky fills only what the opaque pass left empty.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    if (frame.sky.enabled) {
      glDepthFunc(GL_LEQUAL);
      sky.use();
      sky.set("uInverseViewProjection", glm::inverse(viewProjection));
      sky.set("uZenith", frame.sky.zenith);
      sky.set("uHorizon", frame.sky.horizon);
      sky.set("uGround", frame.sky.ground);
      glBindVertexArray(emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++stats.drawCalls;
      glDepthFunc(GL_LESS);
    }

    // Blended things back to front, tested against but not writing depth.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawGroundShadows(frame, viewProjection);
    unlit.use();
    unlit.set("uViewProjection", viewProjection);
    drawBatches(batcher.transparent(), true, true);
    drawParticles(frame, viewProjection, right, up);
    drawBars(frame, viewProjection, right, up, size.y);
    glDepthMask(GL_TRUE);

    if (target.msaaFbo != 0) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, target.msaaFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.resolveFbo);
      glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
    }

    // UI over the resolved picture: it needs no depth and its text is smoothed by itself.
    glBindFramebuffer(GL_FRAMEBUFFER, target.resolveFbo);
    glDisable(GL_DEPTH_TEST);
    drawUi(frame, size);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  int samplesFor(int requested) const {
    if (requested <= 1 || maxSamples <= 1) return 0;
    int samples = 2;
    while (samples * 2 <= requested && samples * 2 <= maxSamples)
      samples *= 2;
    return samples;
  }

  void renderFrame(const RenderFrame& frame, SceneTarget& target, glm::ivec2 size,
                   GLuint externalColor = 0) {
    size = glm::max(size, glm::ivec2(1));
    const int samples = samplesFor(settings.msaaSamples);
    if (!target.matches(size, samples) ||
        (externalColor != 0 && target.colorTexture != externalColor)) {
      target.create(size, samples, externalColor);
    }
    if (!ready) {
      glBindFramebuffer(GL_FRAMEBUFFER, target.resolveFbo);
      glViewport(0, 0, size.x, size.y);
      glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return;
    }
    renderInto(frame, target);
  }

  Image read(const SceneTarget& target) const {
    Image image;
    if (target.resolveFbo == 0) return image;
    image.width = target.size.x;
    image.height = target.size.y;
    image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's first row is the bottom one.
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    std::vector<std::uint8_t> swap(row);
    for (int y = 0; y < image.height / 2; ++y) {
      std::uint8_t* top = &image.rgba[static_cast<std::size_t>(y) * row];
      std::uint8_t* bottom = &image.rgba[static_cast<std::size_t>(image.height - 1 - y) * row];
      std::memcpy(swap.data(), top, row);
      std::memcpy(top, bottom, row);
      std::memcpy(bottom, swap.data(), row);
    }
    return image;
  }
};

// ------------------------------------------------------------------------------------------------

Renderer::Renderer(RenderContext& context, const RendererConfig& config)
    : impl_(std::make_unique<Impl>(context)) {
  Impl& r = *impl_;
  glGetIntegerv(GL_MAX_SAMPLES, &r.maxSamples);
  if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") || epoxy_gl_version() >= 46) {
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &r.maxAnisotropy);
  }
  r.ready = r.buildPrograms();
  r.createVertexArrays();

  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &r.whiteTexture);
  glBindTexture(GL_TEXTURE_2D, r.whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // A valid shadow texture is always bound, even before the first shadowed frame.
  r.ensureShadowMap(16, 1);

  for (std::size_t i = 0; i < std::size(kAllPrimitives); ++i) {
    r.primitives[i] = createMesh(makePrimitive(kAllPrimitives[i]));
  }
  // Round primitives: a lighter level once a part is small on screen, and a coarse one for parts
  // of a few pixels and for shadow maps.
  auto addLods = [&](Primitive primitive, const MeshData& medium, const MeshData& coarse) {
    const MeshHandle mid = createMesh(medium);
    const MeshHandle low = createMesh(coarse);
    setLod(r.primitives[static_cast<std::size_t>(primitive)], mid, 40.0f);
    setLod(mid, low, 10.0f);
    r.primitiveLods.insert(r.primitiveLods.end(), {mid, low});
  };
  addLods(Primitive::Sphere, makeSphere(0.5f, 14, 10), makeSphere(0.5f, 8, 6));
  addLods(Primitive::Capsule, makeCapsule(0.5f, 2.0f, 14, 8), makeCapsule(0.5f, 2.0f, 8, 4));
  addLods(Primitive::Cylinder, makeCylinder(0.5f, 2.0f, 12), makeCylinder(0.5f, 2.0f, 8));
  r.loadFonts(config);
}

Renderer::~Renderer() {
  Impl& r = *impl_;
  for (MeshSlot& slot : r.meshes) {
    if (!slot.live) continue;
    glDeleteVertexArrays(1, &slot.vao);
    glDeleteBuffers(1, &slot.vertexBuffer);
    glDeleteBuffers(1, &slot.indexBuffer);
  }
  r.textureTargets.clear();
  for (TextureSlot& slot : r.textures) {
    if (slot.live) glDeleteTextures(1, &slot.id);
  }
  for (GLuint* t : {&r.whiteTexture, &r.regularFontTexture, &r.boldFontTexture, &r.shadowTexture}) {
    if (*t != 0) glDeleteTextures(1, t);
  }
  if (r.shadowFbo != 0) glDeleteFramebuffers(1, &r.shadowFbo);
  for (GLuint* vao : {&r.emptyVao, &r.particleVao, &r.barVao, &r.uiVao}) {
    if (*vao != 0) glDeleteVertexArrays(1, vao);
  }
  for (GLuint* sampler : {&r.uiSmoothSampler, &r.uiSharpSampler}) {
    if (*sampler != 0) glDeleteSamplers(1, sampler);
  }
}

bool Renderer::ready() const {
  return impl_->ready;
}

RenderContext& Renderer::context() const {
  return impl_->context;
}

MeshHandle Renderer::createMesh(const MeshData& data) {
  if (data.vertices.empty() || data.indices.empty() || !data.valid()) {
    spdlog::warn("mesh with {} vertices and {} indices is not valid; not uploaded",
                 data.vertices.size(), data.indices.size());
    return {};
  }
  Impl& r = *impl_;
  std::uint32_t index;
  if (!r.freeMeshes.empty()) {
    index = r.freeMeshes.back();
    r.freeMeshes.pop_back();
  } else {
    r.meshes.emplace_back();
    index = static_cast<std::uint32_t>(r.meshes.size() - 1);
  }
  MeshSlot& slot = r.meshes[index];
  ++slot.generation;
  slot.live = true;
  slot.indexCount = static_cast<GLsizei>(data.indices.size());
  slot.bounds = data.bounds();

  glGenVertexArrays(1, &slot.vao);
  glBindVertexArray(slot.vao);
  glGenBuffers(1, &slot.vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, slot.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, uv)));
  // Per-instance model matrix columns and colour; pointed at the frame's instances per batch.
  for (GLuint a = 3; a <= 7; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glGenBuffers(1, &slot.indexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  return {index + 1, slot.generation};
}

void Renderer::destroyMesh(MeshHandle handle) {
  Impl& r = *impl_;
  if (r.mesh(handle) == nullptr) return;
  if (std::find(r.primitives.begin(), r.primitives.end(), handle) != r.primitives.end() ||
      std::find(r.primitiveLods.begin(), r.primitiveLods.end(), handle) != r.primitiveLods.end()) {
    spdlog::warn("built-in primitive meshes are not destroyed");
    return;
  }
  MeshSlot& slot = r.meshes[handle.index - 1];
  glDeleteVertexArrays(1, &slot.vao);
  glDeleteBuffers(1, &slot.vertexBuffer);
  glDeleteBuffers(1, &slot.indexBuffer);
  slot.vao = slot.vertexBuffer = slot.indexBuffer = 0;
  slot.simpler = {};
  slot.live = false;
  r.freeMeshes.push_back(handle.index - 1);
}

bool Renderer::alive(MeshHandle mesh) const {
  return impl_->mesh(mesh) != nullptr;
}

void Renderer::setLod(MeshHandle mesh, MeshHandle simpler, float belowPixels) {
  Impl& r = *impl_;
  if (r.mesh(mesh) == nullptr || mesh == simpler) return;
  MeshSlot& slot = r.meshes[mesh.index - 1];
  slot.simpler = simpler;
  slot.belowPixels = belowPixels;
}

MeshHandle Renderer::primitive(Primitive primitive) const {
  return impl_->primitives[static_cast<std::size_t>(primitive)];
}

TextureHandle Renderer::createTexture(const Image& image, const TextureOptions& options) {
  if (image.empty() ||
      image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
    return {};
  }
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // Rows go in bottom first, so uv (0, 0) is the picture's bottom-left corner.
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  std::vector<std::uint8_t> flipped(image.rgba.size());
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(&flipped[static_cast<std::size_t>(y) * row],
                &image.rgba[static_cast<std::size_t>(image.height - 1 - y) * row], row);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               flipped.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  int levels = 1;
  if (options.mipmaps) {
    glGenerateMipmap(GL_TEXTURE_2D);
    levels = 1 + static_cast<int>(std::floor(std::log2(std::max(image.width, image.height))));
  }
  const GLint magnify = options.smooth ? GL_LINEAR : GL_NEAREST;
  const GLint minify = !options.mipmaps ? magnify
                       : options.smooth ? GL_LINEAR_MIPMAP_LINEAR
                                        : GL_NEAREST_MIPMAP_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
  const GLint wrap = options.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return impl_->addTexture(id, {image.width, image.height}, levels, options);
}

TextureHandle Renderer::loadTexture(const std::filesystem::path& path,
                                    const TextureOptions& options) {
  std::string error;
  const std::optional<Image> image = loadImage(path, &error);
  if (!image) {
    spdlog::error("texture not loaded: {}", error);
    return {};
  }
  return createTexture(*image, options);
}

void Renderer::destroyTexture(TextureHandle handle) {
  Impl& r = *impl_;
  if (r.texture(handle) == nullptr) return;
  r.textureTargets.erase(handle.index);
  TextureSlot& slot = r.textures[handle.index - 1];
  glDeleteTextures(1, &slot.id);
  slot.id = 0;
  slot.live = false;
  r.freeTextures.push_back(handle.index - 1);
}

bool Renderer::alive(TextureHandle texture) const {
  return impl_->texture(texture) != nullptr;
}

glm::ivec2 Renderer::textureSize(TextureHandle handle) const {
  const TextureSlot* slot = impl_->texture(handle);
  return slot != nullptr ? slot->size : glm::ivec2(0);
}

void Renderer::setSettings(const RendererSettings& settings) {
  Impl& r = *impl_;
  const bool samplingChanged = settings.textureReduction != r.settings.textureReduction ||
                               settings.anisotropic != r.settings.anisotropic;
  r.settings = settings;
  r.settings.textureReduction = std::max(settings.textureReduction, 0);
  if (samplingChanged) {
    for (const TextureSlot& slot : r.textures) {
      if (slot.live) r.applySampling(slot);
    }
  }
}

const RendererSettings& Renderer::settings() const {
  return impl_->settings;
}

int Renderer::maxMsaaSamples() const {
  return impl_->maxSamples;
}

void Renderer::render(const RenderFrame& frame) {
  Impl& r = *impl_;
  const glm::ivec2 drawable = r.context.drawableSize();
  const glm::ivec2 size =
      frame.camera.viewport.x > 0 && frame.camera.viewport.y > 0 ? frame.camera.viewport : drawable;
  r.renderFrame(frame, r.mainTarget, size);
  if (!r.context.offscreen()) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.mainTarget.resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, r.mainTarget.size.x, r.mainTarget.size.y, 0, 0, drawable.x, drawable.y,
                      GL_COLOR_BUFFER_BIT, r.mainTarget.size == drawable ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
}

Image Renderer::renderToImage(const RenderFrame& frame, glm::ivec2 size) {
  Impl& r = *impl_;
  r.renderFrame(frame, r.imageTarget, size);
  return r.read(r.imageTarget);
}

TextureHandle Renderer::renderToTexture(const RenderFrame& frame, glm::ivec2 size,
                                        TextureHandle target) {
  Impl& r = *impl_;
  size = glm::max(size, glm::ivec2(1));
  const TextureSlot* existing = r.texture(target);
  if (existing == nullptr || existing->size != size) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    TextureOptions options;
    options.mipmaps = false;
    options.repeat = false;
    options.followsQuality = false;
    target = r.addTexture(id, size, 1, options);
  }
  std::unique_ptr<SceneTarget>& sceneTarget = r.textureTargets[target.index];
  if (!sceneTarget) sceneTarget = std::make_unique<SceneTarget>();
  r.renderFrame(frame, *sceneTarget, size, r.textures[target.index - 1].id);
  return target;
}

void Renderer::finish() const {
  glFinish();
}

Image Renderer::readPixels() const {
  return impl_->read(impl_->mainTarget);
}

bool Renderer::savePng(const std::filesystem::path& path) const {
  return platform::savePng(readPixels(), path);
}

const RenderStats& Renderer::stats() const {
  return impl_->stats;
}

glm::vec2 Renderer::measureText(std::string_view text, float pixelSize, bool bold,
                                float maxWidth) const {
  const FontAtlas* atlas =
      bold && impl_->boldFont ? impl_->boldFont.get() : impl_->regularFont.get();
  return atlas != nullptr ? atlas->measure(text, pixelSize, maxWidth) : glm::vec2(0.0f);
}

}  // namespace platform
