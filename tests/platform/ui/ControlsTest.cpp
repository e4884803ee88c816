/*
 * Drives a toggle, sliders and text fields with simulated pointer and key input, then compares
 * their state, the text on their labels and the values their handlers received. SetUp makes the
 * canvas that each test hangs its controls on. Handlers append to local vectors, so one comparison
 * covers the values, their order and the number of notifications. Typed text is followed by
 * feed.frames() before the field is read, while clicks and key taps are checked straight after the
 * call.
 */
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "tests/platform/ui/UiFixture.h"

using namespace ui_test;

namespace {

class ControlsTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    canvas = &makeCanvas();
  }
  GameObject* canvas = nullptr;
};

}  // namespace

TEST_F(ControlsTest, ToggleFlipsOnClickAndShowsItsCheckmarkWhileOn) {
  GameObject& object = makeRect("Toggle", *canvas, {0, 0}, {40, 40});
  object.addComponent<Image>();
  auto& toggle = object.addComponent<Toggle>();
  auto& check = makeRect("Check", object, {10, 10}, {20, 20}).addComponent<Image>();
  toggle.graphic.reset(&check);
  std::vector<bool> changes;
  toggle.addValueChangedHandler([&](bool on) { changes.push_back(on); });
  // The handler is already attached here, so a notifying setter could put an extra entry into
  // changes ahead of the first click.
  toggle.setIsOnWithoutNotify(false);

  feed.click({20, 20});
  EXPECT_TRUE(toggle.isOn());
  EXPECT_TRUE(check.enabled());
  // (5, 5) is inside the 40-unit toggle but outside the checkmark, which covers 10 to 30 on both
  // axes, so the toggle's own area has to react too.
  feed.click({5, 5});
  EXPECT_FALSE(toggle.isOn());
  EXPECT_FALSE(check.enabled());
  // The click that follows must leave changes at two entries; a third would mean the flag was
  // ignored.
  toggle.interactable = false;
  feed.click({20, 20});
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(ControlsTest, SliderFollowsThePointerWithinItsRange) {
  GameObject& object = makeRect("Volume", *canvas, {100, 100}, {200, 20});
  object.addComponent<Image>();
  auto& slider = object.addComponent<Slider>();
  slider.minValue = 0;
  slider.maxValue = 10;
  slider.wholeNumbers = true;
  auto& fill = makeRect("Fill", object, {0, 0}, {0, 0}).addComponent<RectTransform>();
  fill.stretchToParent();
  slider.fillRect.reset(&fill);
  std::vector<float> values;
  slider.addValueChangedHandler([&](float v) { values.push_back(v); });

  // Press at 30 % of the width, drag to 74 %, then past the end.
  feed.drag({{160, 110}, {248, 110}, {400, 110}});
  // The slider runs from x = 100 to 300. Pressing at 160 gives 60 / 200 of the range 0 to 10, so
  // 3; 248 gives 7.4, rounded to 7; 400 lies past the end and is held at 10.
  EXPECT_EQ(values, (std::vector<float>{3, 7, 10}));
  EXPECT_FLOAT_EQ(fill.anchorMax.x, 1.0f) << "the fill reaches the value";
  // Whole numbers apply to values set from code as well: 4.4 becomes 4, and the fill's right
  // anchor is 4 / 10 = 0.4.
  slider.setValue(4.4f);
  EXPECT_FLOAT_EQ(slider.value(), 4.0f);
  EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.4f);
  slider.setValue(-5);
  EXPECT_FLOAT_EQ(slider.value(), 0.0f);
}

TEST_F(ControlsTest, SliderShowsItsValueInItsText) {
  GameObject& object = makeRect("Volume", *canvas, {100, 100}, {200, 20});
  object.addComponent<Image>();
  auto& slider = object.addComponent<Slider>();
  auto& label = makeRect("Value", *canvas, {320, 100}, {60, 20}).addComponent<Text>();
  slider.valueText.reset(&label);
  // The label shows the value times this scale, followed by the suffix: 0.25 * 100 gives "25%".
  // The value itself is not scaled.
  slider.valueTextScale = 100;
  slider.valueTextSuffix = "%";
  // Set as a fraction, as a value, or without telling the listeners: the text follows each time.
  slider.setNormalizedValue(0.25f);
  EXPECT_EQ(label.text, "25%");
  slider.setValue(0.8f);
  EXPECT_EQ(label.text, "80%");
  slider.setValueWithoutNotify(2.0f);
  EXPECT_EQ(label.text, "100%") << "clamped to the range first";
  // With the scale at 1 and one decimal, 0.26 is only rounded for display, to "0.3". The new
  // format is in place before the next setValue, which writes the label.
  slider.valueTextScale = 1;
  slider.valueTextDecimals = 1;
  slider.valueTextSuffix.clear();
  slider.setValue(0.26f);
  EXPECT_EQ(label.text, "0.3") << "one decimal";
}

TEST_F(ControlsTest, InputFieldEditsWhileFocusedAndReportsTheEndOfTheEdit) {
  struct Case {
    ContentType type;
    const char* typed;
    const char* text;
    // What the label displays, kept apart from the stored text because a password field masks it.
    const char* shown;
  };
  // type                       typed                 text             shown
  const Case cases[] = {
      {ContentType::Standard, "Sir Lancelot", "Sir Lancelot", "Sir Lancelot"},
      {ContentType::Password, "hunter2", "hunter2", "*******"},
      {ContentType::EmailAddress, "a b@c@d..e", "ab@cd.e", "ab@cd.e"},
      {ContentType::IntegerNumber, "-1x2-3", "-123", "-123"},
  };
  // The email case drops the space, the second @ and the second of two dots in a row. The integer
  // case drops the x and any minus that is not in front, so "-1x2-3" becomes "-123".
  for (const Case& c : cases) {
    GameObject& object = makeRect("Field", *canvas, {0, 0}, {200, 30});
    object.addComponent<Image>();
    auto& field = object.addComponent<InputField>();
    field.contentType = c.type;
    auto& label = makeRect("Text", object, {0, 0}, {200, 30}).addComponent<Text>();
    field.textComponent.reset(&label);
    std::vector<std::string> ended;
    field.addEndEditHandler([&](const std::string& text) { ended.push_back(text); });

    // No field has been clicked yet, so none of this may turn up in the text compared below.
    feed.type("ignored while not focused");
    feed.click({50, 15});
    ASSERT_TRUE(field.isFocused());
    feed.type(c.typed);
    feed.frames();
    EXPECT_EQ(field.text(), c.text);
    EXPECT_EQ(label.text, c.shown);
    feed.tapKey(KeyCode::Return);
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{c.text});
    // The handler refers to this iteration's vector and the next field takes the same rectangle,
    // so the old field has to be gone before the loop goes round.
    scene->destroy(&object);
    frame();
  }
}

TEST_F(ControlsTest, InputFieldBackspaceAndAPressElsewhereEndTheEdit) {
  GameObject& object = makeRect("Field", *canvas, {0, 0}, {200, 30});
  object.addComponent<Image>();
  auto& field = object.addComponent<InputField>();
  field.characterLimit = 5;
  std::vector<std::string> ended;
  field.addEndEditHandler([&](const std::string& text) { ended.push_back(text); });
  feed.click({50, 15});
  feed.type("héllo world");
  feed.frames();
  // In UTF-8 the é takes two bytes, so a limit of five bytes would already have stopped at "héll".
  EXPECT_EQ(field.text(), "héllo") << "five characters, counted as code points";
  feed.tapKey(KeyCode::Backspace);
  EXPECT_EQ(field.text(), "héll");
  feed.click({500, 500});
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(ended, std::vector<std::string>{"héll"});
}

TEST_F(ControlsTest, InputFieldTabMovesTheEditOnAndReturnSubmits) {
  GameObject& first = makeRect("First", *canvas, {0, 0}, {200, 30});
  first.addComponent<Image>();
  auto& name = first.addComponent<InputField>();
  GameObject& second = makeRect("Second", *canvas, {0, 100}, {200, 30});
  second.addComponent<Image>();
  auto& password = second.addComponent<InputField>();
  password.contentType = ContentType::Password;
  // The two fields point at each other, so a tab handled twice would land back on the first one.
  name.tabNext.reset(&password);
  password.tabNext.reset(&name);
  std::vector<std::string> submitted;
  password.addSubmitHandler([&](const std::string& text) { submitted.push_back(text); });

  feed.click({50, 15});
  feed.type("anne");
  feed.frames();
  feed.tapKey(KeyCode::Tab);
  EXPECT_FALSE(name.isFocused());
  ASSERT_TRUE(password.isFocused()) << "one tab moves one field on";
  feed.type("secret99");
  feed.frames();
  feed.tapKey(KeyCode::Escape);
  EXPECT_TRUE(submitted.empty()) << "escape ends the edit without submitting";
  // Escape kept the typed text: clicking back into the field and pressing Return submits the same
  // "secret99".
  feed.click({50, 115});
  feed.tapKey(KeyCode::Return);
  EXPECT_EQ(submitted, std::vector<std::string>{"secret99"});
  EXPECT_EQ(name.text(), "anne");
  EXPECT_EQ(password.displayedText(), "********");

  // After a tab, a press on the first field leaves only that one editing.
  feed.click({50, 15});
  feed.tapKey(KeyCode::Tab);
  ASSERT_TRUE(password.isFocused());
  feed.click({50, 15});
  EXPECT_TRUE(name.isFocused());
  EXPECT_FALSE(password.isFocused());
}
