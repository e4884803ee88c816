#include "platform/ui/Dropdown.h"

#include "platform/ui/ControlEvent.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiTree.h"

namespace platform::ui {

namespace {

// "A/B" from `ancestor` down to `object`, "" when it is the ancestor itself, nullopt when it is
// not below it.
std::optional<std::string> relativePath(const GameObject& ancestor, const GameObject& object) {
  std::string path;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    if (t == &ancestor.transform()) return path;
    path = path.empty() ? t->gameObject().name : t->gameObject().name + "/" + path;
  }
  return std::nullopt;
}

template <class T>
T* findAt(GameObject& root, const std::optional<std::string>& path) {
  if (!path) return root.getComponentInChildren<T>(true);
  if (path->empty()) return root.getComponent<T>();
  Transform* t = root.transform().find(*path);
  return t ? t->gameObject().getComponent<T>() : nullptr;
}

RectTransform& addRect(GameObject& object, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                       Vec2 position, Vec2 sizeDelta) {
  auto& rt = object.addComponent<RectTransform>();
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.pivot = pivot;
  rt.anchoredPosition = position;
  rt.sizeDelta = sizeDelta;
  return rt;
}

}  // namespace

void Dropdown::setValue(int value) {
  const int previous = value_;
  setValueWithoutNotify(value);
  if (value_ == previous) return;
  fireControlEvent(onValueChanged, handlers_, value_);
}

void Dropdown::setValueWithoutNotify(int value) {
  value_ = options.empty() ? 0 : std::clamp(value, 0, static_cast<int>(options.size()) - 1);
  refreshShownValue();
}

void Dropdown::refreshShownValue() {
  const bool valid = value_ >= 0 && value_ < static_cast<int>(options.size());
  if (Text* caption = captionText.get())
    caption->text = valid ? options[static_cast<size_t>(value_)].text : "";
  if (Image* image = captionImage.get()) {
    image->sprite = valid ? options[static_cast<size_t>(value_)].image : nullptr;
    image->setEnabled(image->sprite != nullptr);
  }
}

void Dropdown::addOptions(const std::vector<std::string>& texts) {
  for (const std::string& text : texts)
    options.push_back({text, nullptr});
  refreshShownValue();
}

void Dropdown::clearOptions() {
  options.clear();
  value_ = 0;
  refreshShownValue();
}

void Dropdown::onPointerClick(const PointerEvent& event) {
  if (event.button == 0) show();
}

std::vector<Toggle*> Dropdown::listToggles() const {
  GameObject* list = list_.get();
  return list ? list->getComponentsInChildren<Toggle>(true) : std::vector<Toggle*>{};
}

void Dropdown::setOptionInteractable(int option, bool interactable) {
  const auto toggles = listToggles();
  const size_t index = static_cast<size_t>(option) + 1;
  if (option >= 0 && index < toggles.size()) toggles[index]->interactable = interactable;
}

GameObject& Dropdown::ensureTemplate() {
  if (RectTransform* rt = templateRect.get()) return rt->gameObject();
  // A plain list: a white panel under the dropdown, one 20-unit row per option.
  Scene& s = scene();
  GameObject& root = s.createObject("Template", &transform());
  root.setActive(false);
  templateRect.reset(&addRect(root, {0, 0}, {1, 0}, {0.5f, 1}, {0, 2}, {0, 150}));
  root.addComponent<Image>();
  GameObject& viewport = s.createObject("Viewport", &root.transform());
  addRect(viewport, {0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0});
  GameObject& content = s.createObject("Content", &viewport.transform());
  addRect(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 28});
  GameObject& item = s.createObject("Item", &content.transform());
  addRect(item, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 20});
  auto& toggle = item.addComponent<Toggle>();
  GameObject& background = s.createObject("Item Background", &item.transform());
  addRect(background, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  toggle.targetGraphic.reset(&background.addComponent<Image>());
  GameObject& check = s.createObject("Item Checkmark", &item.transform());
  addRect(check, {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {10, 0}, {20, 20});
  auto& checkImage = check.addComponent<Image>();
  checkImage.color = {0.2f, 0.2f, 0.2f, 1.0f};
  toggle.graphic.reset(&checkImage);
  GameObject& label = s.createObject("Item Label", &item.transform());
  addRect(label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {5, -0.5f}, {-30, -3});
  auto& text = label.addComponent<Text>();
  text.alignment = TextAnchor::MiddleLeft;
  itemText.reset(&text);
  return root;
}

void Dropdown::show() {
  if (isShown() || !isInteractable()) return;
  GameObject& tmpl = ensureTemplate();
  Toggle* templateToggle = tmpl.getComponentInChildren<Toggle>(true);
  if (!templateToggle) {
    spdlog::error("Dropdown \"{}\": the list template has no toggle for its items",
                  gameObject().name);
    return;
  }
  // Where the label and image sit inside the item, so each option's copy can be filled in.
  GameObject& templateItem = templateToggle->gameObject();
  std::optional<std::string> labelPath;
  if (Text* t = itemText.get()) labelPath = relativePath(templateItem, t->gameObject());
  std::optional<std::string> imagePath;
  if (Image* i = itemImage.get()) imagePath = relativePath(templateItem, i->gameObject());

  Scene& s = scene();
  GameObject& list = instantiateLocal(s, tmpl, &transform());
  list.name = "Dropdown List";
  list.setActive(true);
  Canvas* canvas = list.getComponent<Canvas>();
  if (!canvas) canvas = &list.addComponent<Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = kListSortingOrder;
  list_.reset(&list);

  GameObject& item = list.getComponentInChildren<Toggle>(true)->gameObject();
  item.setActive(false);
  Transform* content = item.transform().parent();
  const RectTransform* itemRect = item.getComponent<RectTransform>();
  const float itemHeight = itemRect ? itemRect->rect().height() : 20.0f;
  for (size_t i = 0; i < options.size(); ++i) {
    GameObject& copy = instantiateLocal(s, item, content);
    copy.name = "Item " + std::to_string(i) + ": " + options[i].text;
    if (auto* rt = copy.getComponent<RectTransform>(); rt && itemRect)
      rt->anchoredPosition.y = itemRect->anchoredPosition.y - itemHeight * static_cast<float>(i);
    copy.setActive(true);
    if (Text* label = findAt<Text>(copy, labelPath)) label->text = options[i].text;
    if (Image* image = imagePath ? findAt<Image>(copy, imagePath) : nullptr) {
      image->sprite = options[i].image;
      image->setEnabled(image->sprite != nullptr);
    }
    Toggle* toggle = copy.getComponent<Toggle>();
    toggle->setIsOnWithoutNotify(static_cast<int>(i) == value_);
    const int option = static_cast<int>(i);
    toggle->addValueChangedHandler([self = Ref<Dropdown>(this), option](bool) {
      if (Dropdown* d = self.get()) d->selectItem(option);
    });
  }
  // Content as tall as the options; the list shrinks when they need less than the template gives.
  if (content) {
    auto* contentRect = content->gameObject().getComponent<RectTransform>();
    auto* listRect = list.getComponent<RectTransform>();
    if (contentRect && contentRect->anchorMin.y == contentRect->anchorMax.y) {
      contentRect->sizeDelta.y = itemHeight * static_cast<float>(options.size());
      if (listRect) {
        const float extra = listRect->rect().height() - contentRect->rect().height();
        if (extra > 0.0f) listRect->sizeDelta.y -= extra;
      }
    }
  }
  makeBlocker(kListSortingOrder - 1);
}

void Dropdown::makeBlocker(int sortingOrder) {
  const Canvas* canvas = canvasOf(gameObject());
  Transform* parent = canvas ? &canvas->rootCanvas().transform() : nullptr;
  GameObject& blocker = scene().createObject("Blocker", parent);
  blocker.addComponent<RectTransform>().stretchToParent();
  auto& blockerCanvas = blocker.addComponent<Canvas>();
  blockerCanvas.overrideSorting = true;
  blockerCanvas.sortingOrder = sortingOrder;
  blocker.addComponent<Image>().color = {0.0f, 0.0f, 0.0f, 0.0f};
  blocker.addComponent<Button>().addClickHandler([self = Ref<Dropdown>(this)] {
    if (Dropdown* d = self.get()) d->hide();
  });
  blocker_.reset(&blocker);
}

void Dropdown::hide() {
  for (Ref<GameObject>* part : {&list_, &blocker_}) {
    GameObject* object = part->get();
    if (object && !object->destroyRequested()) {
      // Inactive at once so nothing hits or finds it for the rest of the frame.
      object->setActive(false);
      object->scene().destroy(object);
    }
    part->reset();
  }
}

void Dropdown::selectItem(int option) {
  const auto toggles = listToggles();
  const size_t index = static_cast<size_t>(option) + 1;
  if (index < toggles.size()) toggles[index]->setIsOnWithoutNotify(true);
  setValue(option);
  hide();
}

void Dropdown::onDisable() {
  Selectable::onDisable();
  hide();
}

}  // namespace platform::ui
