#pragma once
// Graphics quality: the quality levels the game offers and the choices the settings menu lays on
// top of them. One process-wide value that the settings change and the scene renderer reads every
// frame; plain data, so headless code (and the settings' tests) use it without a GL context.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

/// How shadow cascades are fitted to the view.
enum class ShadowFit {
  CloseFit,   ///< tight around each slice of the view: sharper, shimmers when the camera turns
  StableFit,  ///< a sphere per slice snapped to shadow texels: steady while the camera moves
};

/// Anisotropic filtering of textures.
enum class TextureFiltering { Off, On, ForcedOn };

/// What the renderer does with the scene: shadows, anti-aliasing, textures, particles, light.
struct RenderQuality {
  int level = 3;                 ///< index into levelNames() of the preset last applied
  bool shadows = true;           ///< the sun casts shadows at all
  float shadowDistance = 60.0f;  ///< world units from the camera that receive shadow
  int shadowCascades = 2;        ///< shadow maps over that distance: 0 (one), 2 or 4
  ShadowFit shadowProjection = ShadowFit::StableFit;
  int shadowResolution = 2048;  ///< texels per side of each cascade's map
  int msaaSamples = 4;          ///< anti-aliasing samples: 0, 2, 4 or 8
  int vsync = 1;                ///< vertical sync count: 0 off, 1 every refresh, 2 every second
  int textureReduction = 0;     ///< texture quality: each step halves the resolution shown
  TextureFiltering anisotropic = TextureFiltering::On;
  /// Bone weights per vertex (1, 2 or 4). Units are rigid parts, so nothing is skinned; the value
  /// is kept so the settings read back what they set.
  int blendWeights = 2;
  /// Share of live particles drawn, 0 … 1. Emission itself is never thinned: it draws from the
  /// seeded engine random generator, and a battle must not depend on the graphics settings.
  float particleScale = 1.0f;
  /// Ambient light colour the brightness setting chose; unset: each scene's RenderSettings.
  std::optional<Color> ambientLight;

  /// The process-wide quality the settings change and the renderer reads.
  static RenderQuality& current();
  /// Names of the quality levels, lowest first.
  static const std::vector<std::string>& levelNames();
  /// The quality of a level as it comes, before any choice of the player (level clamped).
  static RenderQuality preset(int level);

  /// Switches to a level: every value above takes the level's preset except the brightness, as
  /// changing the engine's quality level resets its own settings.
  void setLevel(int level);
};

}  // namespace platform
