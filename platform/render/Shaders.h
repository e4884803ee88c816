#pragma once
// GLSL 3.30 sources of the renderer's programs. Internal to the renderer.

namespace platform::shaders {

/// Instanced mesh vertex stage shared by the lit and unlit programs.
extern const char* const kMeshVertex;
/// "Standard": hemisphere ambient, sun with cascaded shadows, a faint highlight, fog.
extern const char* const kStandardFragment;
/// "Unlit/UnlitAlphaWithFade": colour × texture, alpha-blended.
extern const char* const kUnlitFragment;
/// Depth-only caster pass into one shadow cascade.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
/// Full-screen gradient sky drawn behind the opaque geometry.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
/// Camera-facing soft particles.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
/// Camera-facing bars with a fill.
extern const char* const kBarVertex;
extern const char* const kBarFragment;
/// Screen-space UI: images and distance-field text.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace platform::shaders
