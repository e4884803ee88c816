#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/time/FrameLoop.h"

using namespace platform;

namespace {

class ParticleSystemTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    Time::reset();
    Random::setSeed(7);
    ParticleSystem::setGlobalCountScale(1.0f);
  }
  void TearDown() override {
    Time::reset();
    ParticleSystem::setGlobalCountScale(1.0f);
  }
  /// A system that is configured before it wakes (as a scene file does), so playOnAwake sees it.
  ParticleSystem& emitter(float rate, int burst, float lifetime) {
    GameObject& object = scene.createObject("Dust");
    object.setActive(false);
    auto& system = object.addComponent<ParticleSystem>();
    system.emissionRate = rate;
    system.burstCount = burst;
    system.startLifetime = lifetime;
    object.setActive(true);
    return system;
  }
  void seconds(float s) {
    const int count = static_cast<int>(std::lround(s / kFrame));
    for (int i = 0; i < count; ++i)
      loop.frame(scene, kFrame);
  }

  Scene scene{"Particles"};
  FrameLoop loop;
};

}  // namespace

TEST_F(ParticleSystemTest, EmitsItsBurstThenAtItsRateWithinTheCaps) {
  struct Case {
    float rate;
    int burst;
    int maxParticles;
    float countScale;
    float seconds;
    int expected;
  };
  const Case cases[] = {
      // rate burst max  scale  seconds  alive
      {20.0f, 0, 1000, 1.0f, 1.0f, 20}, {20.0f, 5, 1000, 1.0f, 1.0f, 25},
      {20.0f, 5, 1000, 1.0f, 2.5f, 55}, {20.0f, 5, 12, 1.0f, 1.0f, 12},  // capped
      {20.0f, 4, 1000, 0.5f, 1.0f, 12},  // quality halves emission and burst
      {20.0f, 0, 20, 0.5f, 2.0f, 10},    // and the cap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << " burst " << c.burst << " max "
                                    << c.maxParticles << " scale " << c.countScale);
    ParticleSystem::setGlobalCountScale(c.countScale);
    ParticleSystem& system = emitter(c.rate, c.burst, 100.0f);
    system.maxParticles = c.maxParticles;
    seconds(c.seconds);
    EXPECT_EQ(static_cast<int>(system.particles().size()), c.expected);
    scene.destroy(&system.gameObject());
  }
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndParticlesRunOutTheirLifetime) {
  ParticleSystem& system = emitter(10.0f, 0, 0.5f);
  EXPECT_TRUE(system.isPlaying()) << "plays on awake";
  seconds(2.0f);
  // Steady state: half a second of emission alive.
  EXPECT_NEAR(static_cast<int>(system.particles().size()), 5, 1);

  system.stop();
  EXPECT_FALSE(system.isPlaying());
  seconds(0.25f);
  EXPECT_FALSE(system.particles().empty()) << "live particles are not cut short";
  seconds(0.3f);
  EXPECT_TRUE(system.particles().empty());

  Time::timeScale = 0.0f;
  system.play();
  seconds(1.0f);
  EXPECT_TRUE(system.particles().empty()) << "no game time, no emission";
  Time::timeScale = 1.0f;
  seconds(1.0f);
  EXPECT_EQ(system.particles().size(), 5u) << "lifetime 0.5 s at 10 per second";
}

TEST_F(ParticleSystemTest, OneShotStopsPlayingAfterItsCycleAndLastParticle) {
  ParticleSystem& system = emitter(0.0f, 8, 0.4f);
  system.loop = false;
  system.duration = 0.2f;
  seconds(0.1f);
  EXPECT_EQ(system.particles().size(), 8u);
  EXPECT_TRUE(system.isPlaying());
  seconds(0.2f);
  EXPECT_FALSE(system.isEmitting());
  EXPECT_TRUE(system.isPlaying()) << "its particles still live";
  seconds(0.15f);
  EXPECT_TRUE(system.particles().empty());
  EXPECT_FALSE(system.isPlaying());
}

TEST_F(ParticleSystemTest, ParticlesFlyUnderGravityAndFadeOut) {
  ParticleSystem& system = emitter(0.0f, 1, 2.0f);
  system.loop = false;
  system.coneAngle = 0.0f;
  system.startSpeed = 4.0f;
  system.gravityModifier = 1.0f;
  system.startColor = {1.0f, 0.5f, 0.0f, 0.8f};
  system.transform().setPosition({1.0f, 2.0f, 3.0f});
  system.transform().setEulerAngles({0.0f, 90.0f, 0.0f});  // forward is +x
  seconds(1.0f / 60.0f);                                   // the burst
  seconds(1.0f);
  ASSERT_EQ(system.particles().size(), 1u);
  const Particle& p = system.particles().front();
  // x0 + v·t along +x, y0 − ½·g·t² (Euler steps of 1/60 s fall a little further).
  EXPECT_NEAR(p.position.x, 1.0f + 4.0f, 1e-3f);
  EXPECT_NEAR(p.position.y, 2.0f - 0.5f * ParticleSystem::kGravity, 0.1f);
  EXPECT_NEAR(p.position.z, 3.0f, 1e-3f);
  EXPECT_NEAR(p.color.a, 0.8f * 0.5f, 1e-3f) << "halfway through its life";
  EXPECT_FLOAT_EQ(p.color.g, 0.5f);
}

TEST_F(ParticleSystemTest, SameSeedSameParticles) {
  auto run = [this](uint32_t seed) {
    Random::setSeed(seed);
    ParticleSystem& system = emitter(30.0f, 10, 3.0f);
    system.shapeRadius = 0.5f;
    system.gravityModifier = 0.3f;
    seconds(1.0f);
    std::vector<Vec3> positions;
    for (const Particle& p : system.particles())
      positions.push_back(p.position);
    scene.destroy(&system.gameObject());
    seconds(kFrame);
    return positions;
  };
  const auto first = run(42);
  ASSERT_EQ(first.size(), 40u);
  EXPECT_EQ(run(42), first);
  EXPECT_NE(run(43), first);
}
