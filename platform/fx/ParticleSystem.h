#pragma once
// Billboard particles simulated headless in game time: emitted from a cone on the object's forward
// (+z) axis, moved by their start velocity and gravity, faded out over their lifetime. Random draws
// come from the engine's seeded generator, so a run with the same seed emits the same particles.
// The renderer reads particles(); nothing here draws.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

/// One live particle, in world space.
struct Particle {
  Vec3 position{0.0f};
  /// World units per second.
  Vec3 velocity{0.0f};
  /// Edge length of the billboard in world units.
  float size = 1.0f;
  /// Current colour: the start colour with alpha faded by age.
  Color color{1.0f};
  /// Seconds since emission, and the seconds it lives.
  float age = 0.0f;
  float lifetime = 1.0f;
};

/// Particle emitter component.
class ParticleSystem : public Behaviour {
  // The state every frame reads comes first, close to the fields the frame loop checks: an idle
  // system's frame then reads little beyond the cache line the loop already loaded.
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  bool burstPending_ = false;
  float cycleTime_ = 0.0f;  // seconds into the current cycle
  double emitCarry_ = 0.0;  // fraction of a particle owed by the rate

 public:
  /// Seconds of one emission cycle.
  float duration = 5.0f;
  /// Whether cycles repeat (with the burst at the start of each).
  bool loop = true;
  /// Seconds each particle lives.
  float startLifetime = 5.0f;
  /// World units per second along the emission direction.
  float startSpeed = 5.0f;
  /// World units.
  float startSize = 1.0f;
  /// RGBA.
  Color startColor{1.0f};
  /// Whether alpha falls linearly to 0 over each particle's lifetime.
  bool fadeOut = true;
  /// Particles per second while emitting.
  float emissionRate = 10.0f;
  /// Particles emitted at once at the start of each cycle.
  int burstCount = 0;
  /// Multiple of the world's gravity (9.81 world units/s² downwards).
  float gravityModifier = 0.0f;
  /// Radius in world units of the disc (across the forward axis) particles start from.
  float shapeRadius = 0.0f;
  /// Half-angle in degrees of the emission cone around the forward axis.
  float coneAngle = 25.0f;
  /// Most particles alive at once (before the global scale).
  int maxParticles = 1000;
  /// Starts playing when the object becomes active.
  bool playOnAwake = true;

  template <class V>
  void visit(V& v) {
    v("duration", duration);
    v("loop", loop);
    v("startLifetime", startLifetime);
    v("startSpeed", startSpeed);
    v("startSize", startSize);
    v("startColor", startColor);
    v("fadeOut", fadeOut);
    v("emissionRate", emissionRate);
    v("burstCount", burstCount);
    v("gravityModifier", gravityModifier);
    v("shapeRadius", shapeRadius);
    v("coneAngle", coneAngle);
    v("maxParticles", maxParticles);
    v("playOnAwake", playOnAwake);
  }

  /// Downward acceleration of gravityModifier 1, world units/s².
  static constexpr float kGravity = 9.81f;
  /// Scales every system's emission and particle cap (quality settings); 1 = as authored.
  static void setGlobalCountScale(float scale);
  static float globalCountScale() { return globalCountScale_; }

  /// Starts a new cycle (no effect while already playing).
  void play();
  /// Stops emitting; live particles run out their lifetime.
  void stop();
  /// Removes every live particle.
  void clear();
  /// True from play until stop, or for a non-looping system until its cycle ended and its last
  /// particle died.
  bool isPlaying() const { return playing_; }
  /// True while new particles are being emitted.
  bool isEmitting() const { return emitting_; }
  /// Live particles, for the renderer.
  const std::vector<Particle>& particles() const { return particles_; }
  /// Advances by `seconds` of game time (the frame update calls this with Δt).
  void simulate(float seconds);

 protected:
  void onEnable() override;
  void update() override;

 private:
  void emit(int count);
  int particleCap() const;

  static inline float globalCountScale_ = 1.0f;
};

}  // namespace platform
