#include "game/camera/BattleEndCamera.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace game {

platform::Vec3 BattleEndCamera::viewPoint(const platform::Vec3& centre, float radius,
                                          const platform::Vec3& forward, float distance) {
  return centre - forward * (distance + 1.5f * radius);
}

void BattleEndCamera::update() {
  platform::Animator* panel = endPanel.get();
  if (!panel) return;
  platform::Transform& t = transform();
  if (!started_) {
    const std::string& state = panel->currentStateName();
    if (state != "Victory" && state != "Defeat") return;
    started_ = true;
    elapsed_ = 0.0f;
    // The side still standing: the player's units after a victory, the enemy's after a defeat.
    const auto survivors = scene().findWithTag(state == "Victory" ? "Knight" : "Enemy");
    if (survivors.empty()) {
      easeSeconds = 0.0f;
      return;
    }
    platform::Vec3 centre(0.0f);
    for (const platform::GameObject* unit : survivors)
      centre += unit->transform().position();
    centre /= static_cast<float>(survivors.size());
    float radius = 0.0f;
    for (const platform::GameObject* unit : survivors)
      radius = std::max(radius, glm::length(unit->transform().position() - centre));
    from_ = t.position();
    to_ = viewPoint(centre, radius, t.forward(), viewDistance);
  }
  if (elapsed_ >= easeSeconds) return;
  elapsed_ = std::min(elapsed_ + platform::Time::deltaTime, easeSeconds);
  const float k = easeSeconds > 0.0f ? elapsed_ / easeSeconds : 1.0f;
  const float smooth = k * k * (3.0f - 2.0f * k);
  t.setPosition(from_ + (to_ - from_) * smooth);
}

}  // namespace game
