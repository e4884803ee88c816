#include "platform/ui/UiComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/Outline.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace platform {

namespace {

// Members of a base class, as members of the registered type (operation() matches T's own members).
template <class T, class Base, class A>
auto as(void (Base::*method)(A)) {
  return static_cast<void (T::*)(A)>(method);
}

}  // namespace

void registerUiComponents() {
  using namespace ui;
  auto& registry = ComponentRegistry::instance();
  registry.add<RectTransform>("RectTransform");
  registry.add<Canvas>("Canvas");
  registry.add<CanvasGroup>("CanvasGroup")
      .operation("setAlpha", &CanvasGroup::setAlpha)
      .operation("setInteractable", &CanvasGroup::setInteractable)
      .operation("setBlocksRaycasts", &CanvasGroup::setBlocksRaycasts);
  registry.add<Image>("Image")
      .operation("setFillAmount", &Image::setFillAmount)
      .operation("setAlpha", as<Image>(&Graphic::setColorAlpha))
      .operation("setRaycastTarget", as<Image>(&Graphic::setRaycastTarget));
  registry.add<Text>("Text")
      .operation("setText", &Text::setText)
      .operation("setAlpha", as<Text>(&Graphic::setColorAlpha));
  registry.add<Button>("Button")
      .operation("press", &Button::press)
      .operation("setInteractable", as<Button>(&Selectable::setInteractable));
  registry.add<Toggle>("Toggle")
      .operation("setIsOn", &Toggle::setIsOn)
      .operation("setInteractable", as<Toggle>(&Selectable::setInteractable));
  registry.add<Dropdown>("Dropdown")
      .operation("show", &Dropdown::show)
      .operation("hide", &Dropdown::hide)
      .operation("setValue", &Dropdown::setValue)
      .operation("refreshShownValue", &Dropdown::refreshShownValue)
      .operation("setInteractable", as<Dropdown>(&Selectable::setInteractable));
  registry.add<Slider>("Slider")
      .operation("setValue", &Slider::setValue)
      .operation("setInteractable", as<Slider>(&Selectable::setInteractable));
  registry.add<InputField>("InputField")
      .operation("setText", &InputField::setText)
      .operation("activate", &InputField::activate)
      .operation("deactivate", &InputField::deactivate)
      .operation("setInteractable", as<InputField>(&Selectable::setInteractable));
  registry.add<GridLayoutGroup>("GridLayoutGroup");
  registry.add<LayoutElement>("LayoutElement");
  registry.add<VerticalLayoutGroup>("VerticalLayoutGroup");
  registry.add<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  registry.add<Shadow>("Shadow");
  registry.add<Outline>("Outline");
  registerSpriteLoader();
}

}  // namespace platform
