#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/BlockPool.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Scene.h"

namespace platform {

namespace {
uint64_t nextSerial = 1;
}

static_assert(sizeof(void*) != 8 || sizeof(GameObject) <= 192,
              "a game object grew: see the order of its fields");

bool objectHasComponent(const GameObject* object, const Component* component) {
  return object && object->hasComponent(component);
}
ObjectId idOf(const GameObject* object) {
  return object ? object->id() : ObjectId{};
}
GameObject* ownerOf(const Component* component) {
  return component ? &component->gameObject() : nullptr;
}

void* GameObject::operator new(size_t bytes) {
  return BlockPool::shared().allocate(bytes);
}

void GameObject::operator delete(void* block, size_t bytes) {
  BlockPool::shared().release(block, bytes);
}

const InternedName& GameObject::untagged() {
  static const InternedName tag("Untagged");
  return tag;
}

GameObject::GameObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), scene_(&scene), serial_(nextSerial++) {
  id_ = ObjectRegistry::add(this);
  transform_.gameObject_ = this;
  transform_.embedded_ = true;
  transform_.type_ = ComponentRegistry::instance().find("Transform");
  components_.push_back(ComponentPtr(&transform_));
}

GameObject::~GameObject() {
  ObjectRegistry::remove(id_);
}

void GameObject::setTag(std::string_view newTag) {
  if (tag_ == newTag) return;
  scene_->tagRemoved(*this);
  tag_ = InternedName(newTag);
  scene_->tagAdded(*this);
  for (size_t i = 0; i < components_.size(); ++i)
    components_[i]->onTagChanged();
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  refreshHierarchyActive();
}

Component& GameObject::attach(std::unique_ptr<Component> component) {
  Component& ref = *component;
  ref.gameObject_ = this;
  if (!ref.type_) ref.type_ = ComponentRegistry::instance().findFor(ref);
  components_.push_back(ComponentPtr(component.release()));
  scene_->registerComponent(ref);
  ref.refreshActiveState();
  return ref;
}

bool GameObject::hasComponent(const Component* component) const {
  for (const auto& c : components_) {
    if (c.get() == component) return !c->destroyRequested_;
  }
  return false;
}

void GameObject::refreshHierarchyActive() {
  const Transform* parent = transform_.parent();
  const bool now = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    scene_->activeCountChanged(*this, now);
  }
  // Index loops: awake and onEnable may add components or children.
  for (size_t i = 0; i < components_.size(); ++i)
    components_[i]->refreshActiveState();
  const auto& children = transform_.children();
  for (size_t i = 0; i < children.size(); ++i)
    children[i]->gameObject().refreshHierarchyActive();
}

}  // namespace platform
