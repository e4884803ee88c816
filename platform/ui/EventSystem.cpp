#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Selectable.h"

namespace platform::ui {

namespace {

// Handlers of kind H on one object, active and enabled, in component order.
template <class H>
std::vector<H*> handlersOn(GameObject* object) {
  std::vector<H*> out;
  if (!object || !object->activeInHierarchy() || object->destroyRequested()) return out;
  for (const auto& c : object->components()) {
    if (c->destroyRequested() || !c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<H*>(c.get())) out.push_back(h);
  }
  return out;
}

// The nearest object from `from` up that has a handler of kind H.
template <class H>
GameObject* handlerObject(GameObject* from) {
  for (GameObject* o = from; o;
       o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
    if (!handlersOn<H>(o).empty()) return o;
  }
  return nullptr;
}

template <class H, class F>
void send(GameObject* object, F&& call) {
  for (H* h : handlersOn<H>(object))
    call(*h);
}

std::vector<GameObject*> chainOf(GameObject* hit) {
  std::vector<GameObject*> chain;
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    chain.push_back(&t->gameObject());
  return chain;
}

}  // namespace

EventSystem::EventSystem(Scene& scene) : scene_(scene), closedFrame_(Time::frameCount) {}

const Input& EventSystem::input() const {
  return input_ ? *input_ : Input::instance();
}

GameObject* EventSystem::raycast(Vec2 screen) const {
  // Between frames nothing tells when the UI changes: each query looks at the scene as it is.
  if (Time::frameCount == closedFrame_) {
    ++pointerDrawListBuilds_;
    return raycastUi(collectUiDrawList(scene_), screen);
  }
  if (!pointerDrawListFresh_ || pointerDrawListFrame_ != Time::frameCount) {
    pointerDrawList_ = collectUiDrawList(scene_);
    pointerDrawListFresh_ = true;
    pointerDrawListFrame_ = Time::frameCount;
    ++pointerDrawListBuilds_;
  }
  return raycastUi(pointerDrawList_, screen);
}

bool EventSystem::isPointerOverUI() const {
  return raycast(input().mousePosition()) != nullptr;
}

bool EventSystem::isPointerOverUI(int fingerId) const {
  const Touch* touch = input().findTouch(fingerId);
  return touch && raycast(touch->position) != nullptr;
}

void EventSystem::setSelected(GameObject* object) {
  GameObject* previous = selected_.get();
  if (previous == object) return;
  selected_.reset(object);
  for (Selectable* s : handlersOn<Selectable>(previous))
    s->onDeselect();
  for (Selectable* s : handlersOn<Selectable>(object))
    s->onSelect();
}

void EventSystem::endOfFrame() {
  pointerDrawListFresh_ = false;
  closedFrame_ = Time::frameCount;
}

void EventSystem::componentDestroyed(Component&) {
  pointerDrawListFresh_ = false;
}

void EventSystem::afterUpdate(float) {
  updateLayout(scene_);
  pointerDrawListFresh_ = false;
  const Input& in = input();
  // While something takes all the input (a full-screen ad), the pointers are over nothing of the
  // scene: hovered objects are left, and nothing under it is entered or pressed.
  if (in.captured()) {
    for (auto& [id, state] : pointers_) {
      PointerEvent event;
      event.pointerId = id;
      event.position = state.position;
      updateHover(state, nullptr, event);
    }
    pointers_.clear();
    return;
  }
  for (const Touch& touch : in.touches()) {
    PointerFrame frame;
    frame.id = touch.fingerId;
    frame.position = touch.position;
    frame.pressed = touch.phase == TouchPhase::Began;
    frame.released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    frame.held = !frame.released;
    frame.leaving = frame.released;
    process(frame);
  }
  // Fingers that vanished without lifting (input reset) leave their objects.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    if (it->first != PointerEvent::kMouse && !in.findTouch(it->first)) {
      PointerEvent event;
      event.pointerId = it->first;
      event.position = it->second.position;
      updateHover(it->second, nullptr, event);
      it = pointers_.erase(it);
    } else {
      ++it;
    }
  }
  // Touches simulate the mouse; handling both would send every event twice.
  if (in.touchCount() == 0 && in.mousePresent()) {
    PointerFrame frame;
    frame.position = in.mousePosition();
    frame.pressed = in.getMouseButtonDown(0);
    frame.released = in.getMouseButtonUp(0);
    frame.held = in.getMouseButton(0);
    frame.scroll = in.mouseScrollDelta();
    process(frame);
  }
}

void EventSystem::updateHover(PointerState& state, GameObject* hit, PointerEvent& event) {
  const std::vector<GameObject*> chain = chainOf(hit);
  auto inChain = [&](GameObject* o) {
    return std::find(chain.begin(), chain.end(), o) != chain.end();
  };
  // Exits first, from the innermost object out, then enters the same way.
  std::vector<GameObject*> previous;
  for (const Ref<GameObject>& r : state.hovered) {
    if (GameObject* o = r.get()) previous.push_back(o);
  }
  for (GameObject* o : previous) {
    if (!inChain(o))
      send<PointerExitHandler>(o, [&](PointerExitHandler& h) { h.onPointerExit(event); });
  }
  for (GameObject* o : chain) {
    if (std::find(previous.begin(), previous.end(), o) == previous.end())
      send<PointerEnterHandler>(o, [&](PointerEnterHandler& h) { h.onPointerEnter(event); });
  }
  state.hovered.clear();
  for (GameObject* o : chain)
    state.hovered.emplace_back(o);
}

void EventSystem::process(const PointerFrame& frame) {
  auto [entry, added] = pointers_.try_emplace(frame.id);
  PointerState& state = entry->second;
  // A new pointer, or a finger coming down, has not moved yet.
  if (added || (frame.pressed && frame.id != PointerEvent::kMouse)) state.position = frame.position;
  PointerEvent event;
  event.pointerId = frame.id;
  event.position = frame.position;
  event.delta = frame.position - state.position;
  event.scrollDelta = frame.scroll;
  event.pressPosition = state.pressPosition;
  GameObject* hit = raycast(frame.position);
  event.hovered = hit;
  // A press or release may show, hide or move UI for the pointers after this one.
  if (frame.pressed || frame.released) pointerDrawListFresh_ = false;
  const bool moved = event.delta != Vec2(0.0f);
  state.position = frame.position;

  updateHover(state, hit, event);

  if (frame.pressed) {
    state.pressPosition = event.pressPosition = frame.position;
    GameObject* target = handlerObject<PointerDownHandler>(hit);
    if (!target) target = handlerObject<PointerClickHandler>(hit);
    event.pressed = target;
    state.pressTarget.reset(target);
    state.pressed = true;
    state.dragging = false;
    state.dragTarget.reset(handlerObject<DragHandler>(hit));
    setSelected(handlerObject<Selectable>(hit));
    send<PointerDownHandler>(target, [&](PointerDownHandler& h) { h.onPointerDown(event); });
  }

  event.pressed = state.pressTarget.get();
  if (state.pressed && frame.held && moved) {
    if (GameObject* drag = state.dragTarget.get()) {
      if (!state.dragging) {
        state.dragging = true;
        // A drag taken by another object than the pressed one cancels the press (no click).
        if (drag != state.pressTarget.get()) {
          send<PointerUpHandler>(state.pressTarget.get(),
                                 [&](PointerUpHandler& h) { h.onPointerUp(event); });
          state.pressTarget.reset();
        }
        send<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.onBeginDrag(event); });
      }
      send<DragHandler>(drag, [&](DragHandler& h) { h.onDrag(event); });
    }
  }

  if (frame.released && state.pressed) {
    GameObject* pressed = state.pressTarget.get();
    send<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.onPointerUp(event); });
    if (pressed && handlerObject<PointerClickHandler>(hit) == pressed)
      send<PointerClickHandler>(pressed, [&](PointerClickHandler& h) { h.onPointerClick(event); });
    if (state.dragging)
      send<EndDragHandler>(state.dragTarget.get(), [&](EndDragHandler& h) { h.onEndDrag(event); });
    state.pressed = false;
    state.dragging = false;
    state.pressTarget.reset();
    state.dragTarget.reset();
  }

  if (frame.scroll != Vec2(0.0f))
    send<ScrollHandler>(handlerObject<ScrollHandler>(hit),
                        [&](ScrollHandler& h) { h.onScroll(event); });

  if (frame.leaving) {
    updateHover(state, nullptr, event);
    pointers_.erase(frame.id);
  }
}

}  // namespace platform::ui
