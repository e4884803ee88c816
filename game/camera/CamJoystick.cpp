#include "game/camera/CamJoystick.h"

#include <glm/geometric.hpp>

#include "game/camera/CamController.h"
#include "game/data/StoreKeys.h"
#include "game/data/StoredValues.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/scene/SceneRendering.h"
#include "platform/store/PrefsStore.h"
#include "platform/time/Scheduler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"

namespace game {

namespace {

// The knob's travel from the centre at full deflection, as a fraction of the base size (1 / 2.5).
constexpr float kKnobTravelDivisor = 2.5f;

// The controllers in the order swiping asks them, with the kind each field holds.
struct ControllerKind {
  platform::Ref<PlacementController> CamJoystick::*field;
  PlacementKind kind;
};
constexpr ControllerKind kControllerOrder[] = {
    {&CamJoystick::characterPlacer, PlacementKind::Campaign},
    {&CamJoystick::sandBoxPlacement, PlacementKind::Sandbox},
    {&CamJoystick::characterPlacementOnline, PlacementKind::Online},
    {&CamJoystick::createArmyPlacer, PlacementKind::ArmyEditor},
    {&CamJoystick::characterPlacementHalloween, PlacementKind::Halloween},
};

}  // namespace

void CamJoystick::start() {
  cameraController.reset();
  if (platform::Camera* camera = platform::Camera::main(scene())) {
    cameraController.reset(camera->transform().parent());
  }
  direction = platform::Vec3(0.0f);

  for (const ControllerKind& entry : kControllerOrder)
    (this->*entry.field).reset(PlacementController::of(scene(), entry.kind));
  platform::invokeRepeating(*this, 0.25f, 0.5f, [this] { getPlayerSettings(); });
}

void CamJoystick::getPlayerSettings() {
  const platform::PrefsStore& store = platform::PrefsStore::instance();
  sensitivity = 2.0f * readStoredFloat(store, StoreKeys::kCamMoveSpeed);
  rotateSpeed = readStoredFloat(store, StoreKeys::kCamMouseSensitivity) / 100.0f * 0.5f;
}

void CamJoystick::onPointerDown(const platform::ui::PointerEvent& event) {
  pointer_ = event.pointerId;
  onDrag(event);
}

void CamJoystick::onDrag(const platform::ui::PointerEvent& event) {
  platform::ui::Image* base = background.get();
  if (!base) return;
  platform::ui::RectTransform* rect = base->rectTransform();
  if (!rect) return;
  const std::optional<platform::Vec2> local = rect->screenPointToLocal(event.position);
  if (!local) return;
  joystick = true;

  const platform::ui::Rect area = rect->rect();
  const float u = local->x / area.width();
  const float v = local->y / area.height();
  // Maps a base anchored at its corner onto −1 … +1 on each axis, centred on its middle.
  const float sx = rect->pivot.x == 1.0f ? 1.0f : -1.0f;
  const float sy = rect->pivot.y == 1.0f ? 1.0f : -1.0f;
  direction = {-(2.0f * u + sx), 0.0f, -(2.0f * v + sy)};
  if (glm::length(direction) > 1.0f) direction = glm::normalize(direction);

  if (platform::ui::Image* k = knob.get()) {
    if (platform::ui::RectTransform* knobRect = k->rectTransform()) {
      knobRect->anchoredPosition = {-direction.x * area.width() / kKnobTravelDivisor,
                                    -direction.z * area.height() / kKnobTravelDivisor};
    }
  }
}

void CamJoystick::onPointerUp(const platform::ui::PointerEvent&) {
  release();
  pointer_ = kNoPointer;
}

void CamJoystick::release() {
  direction = platform::Vec3(0.0f);
  if (platform::ui::Image* k = knob.get()) {
    if (platform::ui::RectTransform* knobRect = k->rectTransform())
      knobRect->anchoredPosition = {0.0f, 0.0f};
  }
  joystick = false;
}

bool CamJoystick::pointerHeld() const {
  const platform::Input& input = platform::Input::instance();
  if (pointer_ == platform::ui::PointerEvent::kMouse) return input.getMouseButton(0);
  const platform::Touch* touch = input.findTouch(pointer_);
  return touch && touch->phase != platform::TouchPhase::Ended &&
         touch->phase != platform::TouchPhase::Canceled;
}

bool CamJoystick::fingerOnJoystick() const {
  const platform::Input& input = platform::Input::instance();
  if (input.touchCount() != 1) return false;
  const platform::Touch& touch = input.getTouch(0);
  if (touch.phase != platform::TouchPhase::Began) return touch.fingerId == pointer_;
  // Its press event comes after this step: look where it lands.
  const platform::GameObject* hit =
      platform::ui::raycastUi(platform::ui::collectUiDrawList(scene()), touch.position);
  for (const platform::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
    if (&t->gameObject() == &gameObject()) return true;
  }
  return false;
}

bool CamJoystick::CheckPosition(const platform::Vec3& p) {
  return p.x >= kBoxHalfSize || p.x <= -kBoxHalfSize || p.z >= kBoxHalfSize ||
         p.z <= -kBoxHalfSize || p.y >= kBoxHalfSize || p.y <= kFloor;
}

void CamJoystick::fixedUpdate() {
  // Pointer events reach the joystick after the frame's physics steps. The joystick's own pointer
  // counts from the first step of the frame it lifts in: the rig stops there, not a step later.
  if (joystick && !pointerHeld()) release();
  // A finger gone from the screen holds nothing, also if its release event never came.
  if (!joystick && !platform::Input::instance().findTouch(pointer_)) pointer_ = kNoPointer;

  platform::Transform* rig = cameraController.get();
  if (!rig) return;
  // Outside the box the deflection is reversed every step, pushing the rig back while the finger
  // holds the joystick.
  if (CheckPosition(rig->position())) {
    const float length = glm::length(direction);
    if (length > 0.0f) {
      const platform::Vec3 normal = direction / length;
      direction = direction - 2.0f * glm::dot(direction, normal) * normal;
    }
  }
  translateSelf(*rig, -sensitivity * platform::Time::fixedDeltaTime * direction);

  for (const ControllerKind& entry : kControllerOrder) {
    const PlacementController* controller = (this->*entry.field).get();
    if (!controller) continue;
    // A finger landing on or lifting from the joystick is no swipe, also before its events came.
    if (controller->troopPanelHidden() && !joystick && !fingerOnJoystick()) Rotate();
    return;
  }
}

void CamJoystick::Rotate() {
  const platform::Input& input = platform::Input::instance();
  if (input.touchCount() != 1) return;
  platform::Transform* rig = cameraController.get();
  if (!rig) return;
  const platform::Vec2 delta = input.getTouch(0).deltaPosition;
  const float step = platform::Time::fixedDeltaTime;
  x += delta.x * rotateSpeed * step * 20.0f;
  y -= delta.y * rotateSpeed * step * 20.0f;
  rig->setRotation(platform::quatFromEuler({y, x, 0.0f}));
}

}  // namespace game
