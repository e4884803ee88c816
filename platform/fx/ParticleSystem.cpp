#include "platform/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace platform {

void ParticleSystem::setGlobalCountScale(float scale) {
  globalCountScale_ = std::isfinite(scale) ? std::max(0.0f, scale) : 1.0f;
}

void ParticleSystem::play() {
  if (playing_) return;
  playing_ = true;
  emitting_ = true;
  burstPending_ = true;
  cycleTime_ = 0.0f;
  emitCarry_ = 0.0;
}

void ParticleSystem::stop() {
  playing_ = false;
  emitting_ = false;
  burstPending_ = false;
}

void ParticleSystem::clear() {
  particles_.clear();
}

void ParticleSystem::onEnable() {
  if (playOnAwake) play();
}

void ParticleSystem::update() {
  simulate(Time::deltaTime);
}

int ParticleSystem::particleCap() const {
  return static_cast<int>(std::floor(static_cast<float>(maxParticles) * globalCountScale_));
}

void ParticleSystem::simulate(float seconds) {
  if (particles_.empty() && !emitting_) {
    // Nothing alive and nothing to emit: the common case of a stopped unit's dust.
    playing_ = false;
    return;
  }
  if (seconds < 0.0f) seconds = 0.0f;
  const Vec3 gravity{0.0f, -kGravity * gravityModifier, 0.0f};
  for (Particle& p : particles_) {
    p.age += seconds;
    p.velocity += gravity * seconds;
    p.position += p.velocity * seconds;
    if (fadeOut) {
      const float left = p.lifetime > 0.0f ? 1.0f - p.age / p.lifetime : 0.0f;
      p.color.a = startColor.a * std::clamp(left, 0.0f, 1.0f);
    }
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (emitting_) {
    if (burstPending_) {
      burstPending_ = false;
      emit(static_cast<int>(std::floor(static_cast<float>(burstCount) * globalCountScale_)));
    }
    const float cycle = std::max(duration, 1e-3f);
    float emitSeconds = seconds;
    cycleTime_ += seconds;
    if (cycleTime_ >= cycle) {
      if (loop) {
        // The rest of this frame belongs to the next cycle, which starts with its burst.
        cycleTime_ = std::fmod(cycleTime_, cycle);
        emit(static_cast<int>(std::floor(static_cast<float>(burstCount) * globalCountScale_)));
      } else {
        emitSeconds -= cycleTime_ - cycle;
        emitting_ = false;
      }
    }
    emitCarry_ += static_cast<double>(emissionRate) * globalCountScale_ * emitSeconds;
    // A little slack so n frames of rate/n particles each add up to exactly the rate.
    const int due = static_cast<int>(std::floor(emitCarry_ + 1e-6));
    if (due > 0) {
      emitCarry_ -= due;
      emit(due);
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::emit(int count) {
  const int room = particleCap() - static_cast<int>(particles_.size());
  count = std::min(count, room);
  if (count <= 0) return;
  const Transform& t = transform();
  const Vec3 origin = t.position();
  const Quat rotation = t.rotation();
  const float maxAngle = glm::radians(std::clamp(coneAngle, 0.0f, 180.0f));
  for (int i = 0; i < count; ++i) {
    // Uniform point on the disc, then a direction inside the cone around +z.
    const float radius = shapeRadius * std::sqrt(Random::value());
    const float around = Random::range(0.0f, glm::two_pi<float>());
    const float tilt = Random::range(0.0f, maxAngle);
    const float spin = Random::range(0.0f, glm::two_pi<float>());
    const Vec3 localOffset{radius * std::cos(around), radius * std::sin(around), 0.0f};
    const Vec3 localDirection{std::sin(tilt) * std::cos(spin), std::sin(tilt) * std::sin(spin),
                              std::cos(tilt)};
    Particle p;
    p.position = origin + rotation * localOffset;
    p.velocity = rotation * localDirection * startSpeed;
    p.size = startSize;
    p.color = startColor;
    p.lifetime = startLifetime;
    particles_.push_back(p);
  }
}

}  // namespace platform
