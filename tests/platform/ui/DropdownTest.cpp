/*
 * Loads a dropdown from a JSON scene, opens it with a click and checks the list it builds, what a
 * choice changes and how the list closes. The click that opens the list also reaches OptionLocker
 * on the same object, which looks for the new list and sets which options can be chosen. That
 * works only if the dropdown handles the click first; the scene names it before the locker. A
 * choice then flows from the option's toggle to the dropdown's value, its caption and the recorder
 * bound to it.
 */
#include <algorithm>

#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "tests/platform/ui/UiFixture.h"

using namespace ui_test;

namespace {

// Greys out options of the open list on the same click that opened it, as the game's speed menu
// does: toggle 0 of the list's canvas is the item template, toggle i is option i - 1.
class OptionLocker : public Behaviour, public PointerClickHandler {
 public:
  std::vector<int> indexesToDisable;
  void onPointerClick(const PointerEvent&) override {
    Canvas* list = nullptr;
    for (Canvas* c : gameObject().getComponentsInChildren<Canvas>(true)) {
      // The search can also return a canvas on this object itself, which is not the list. Without
      // an open list the pointer stays null and the click changes nothing.
      if (&c->gameObject() != &gameObject()) list = c;
    }
    if (!list) return;
    // Passing true takes in the inactive item template. Without it each index would shift by one
    // and the wrong option would be locked.
    const auto toggles = list->gameObject().getComponentsInChildren<Toggle>(true);
    for (size_t i = 1; i < toggles.size(); ++i) {
      const int option = static_cast<int>(i) - 1;
      // Writes the flag both ways, so options missing from the vector become choosable. With {1},
      // toggle 2 is switched off and the other options are switched on.
      toggles[i]->interactable = std::find(indexesToDisable.begin(), indexesToDisable.end(),
                                           option) == indexesToDisable.end();
    }
  }
  template <class V>
  void visit(V& v) {
    // This key has to match the one in the scene text, where "indexesToDisable": [1] fills the
    // vector.
    v("indexesToDisable", indexesToDisable);
  }
};

// A speed dropdown at (300, 300), 160 × 30, showing option 2 of five; option 1 starts locked.
const char* kSpeedMenu = R"({
  "objects": [
    { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ],
      "children": [
        { "name": "Recorder", "components": [ { "type": "CallRecorder" } ] },
        { "name": "Speed", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
              "anchoredPosition": [300, 300], "sizeDelta": [160, 30] },
            { "type": "Image" },
            { "type": "Dropdown", "value": 2, "captionText": "Canvas/Speed/Label",
              "options": [ { "text": "0" }, { "text": "0.5" }, { "text": "1" }, { "text": "1.5" }, { "text": "2" } ],
              "onValueChanged": [ { "target": "Canvas/Recorder", "call": "CallRecorder.took" } ] },
            { "type": "OptionLocker", "indexesToDisable": [1] } ],
          "children": [
            { "name": "Label", "components": [
                { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                { "type": "Text" } ] } ] }
      ] }
  ]
})";

class DropdownTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // Must come before load, because the scene names this type in its component list.
    ComponentRegistry::instance().add<OptionLocker>("OptionLocker");
    load(kSpeedMenu);
    frame();
    // These pointers belong to the scene just loaded, so loading another one in a test would leave
    // them dangling.
    dropdown = scene->find("Canvas/Speed")->getComponent<Dropdown>();
    recorder = scene->find("Canvas/Recorder")->getComponent<CallRecorder>();
    caption = scene->find("Canvas/Speed/Label")->getComponent<Text>();
  }
  // The plain list hangs below the dropdown with 20-unit rows; the centre of option i's row.
  static Vec2 option(int i) { return {380.0f, 292.0f - 20.0f * static_cast<float>(i)}; }
  // (380, 315) is the centre of the dropdown: 300 + 160 / 2 and 300 + 30 / 2.
  void open() { feed.click({380, 315}); }

  Dropdown* dropdown = nullptr;
  CallRecorder* recorder = nullptr;
  Text* caption = nullptr;
};

}  // namespace

TEST_F(DropdownTest, OpenListIsAChildCanvasOfTogglesAfterTheItemTemplate) {
  EXPECT_EQ(caption->text, "1");
  open();
  ASSERT_TRUE(dropdown->isShown());
  GameObject* list = dropdown->list();
  EXPECT_EQ(list->name, "Dropdown List");
  EXPECT_EQ(list->transform().parent(), &dropdown->transform());
  const Canvas* canvas = list->getComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_TRUE(canvas->overrideSorting);
  EXPECT_EQ(canvas->effectiveSortingOrder(), Dropdown::kListSortingOrder);

  const auto toggles = dropdown->listToggles();
  // Five options plus the item template.
  ASSERT_EQ(toggles.size(), 6u);
  EXPECT_FALSE(toggles[0]->gameObject().activeSelf()) << "the item template stays inactive";
  for (size_t i = 1; i < toggles.size(); ++i) {
    EXPECT_TRUE(toggles[i]->gameObject().activeInHierarchy());
    // Toggle 3 stands for option 2, the value set in the scene; by the same shift, the locked
    // option 1 is toggle 2.
    EXPECT_EQ(toggles[i]->isOn(), i == 3) << "only the current value is checked";
    EXPECT_EQ(toggles[i]->interactable, i != 2) << "the locker ran after the list opened";
  }
  EXPECT_EQ(toggles[4]->gameObject().getComponentInChildren<Text>()->text, "1.5");
  EXPECT_TRUE(events().isPointerOverUI()) << "the blocker covers the screen while the list is open";
}

TEST_F(DropdownTest, ChoosingAnOptionSetsTheValueAndClosesTheList) {
  open();
  // The list has to stay open after this click, since the next one picks option 3 from the same
  // opening.
  feed.click(option(1));
  EXPECT_TRUE(dropdown->isShown()) << "a disabled option cannot be chosen";
  EXPECT_EQ(dropdown->value(), 2);
  EXPECT_EQ(recorder->hits, 0);

  feed.click(option(3));
  EXPECT_FALSE(dropdown->isShown());
  EXPECT_EQ(dropdown->value(), 3);
  EXPECT_EQ(recorder->hits, 1);
  EXPECT_EQ(recorder->lastInt, 3) << "the binding receives the new value";
  EXPECT_EQ(caption->text, "1.5");
  EXPECT_EQ(scene->findByPath("Canvas/Speed/Dropdown List"), nullptr)
      << "removed at the end of the frame";
  EXPECT_EQ(scene->findByPath("Canvas/Blocker"), nullptr);

  open();
  feed.click(option(3));
  // The count stays at the 1 from the first choice, so the binding runs on a change of value and
  // not on each click.
  EXPECT_EQ(recorder->hits, 1) << "choosing the current value again changes nothing";
}

TEST_F(DropdownTest, ClickOutsideAndHideCloseTheListWithoutAChoice) {
  open();
  // This point is off both the dropdown and its rows, so the click can only close the list.
  feed.click({700, 550});
  EXPECT_FALSE(dropdown->isShown());
  EXPECT_EQ(dropdown->value(), 2);

  dropdown->show();
  EXPECT_TRUE(dropdown->isShown());
  dropdown->hide();
  EXPECT_FALSE(dropdown->isShown());
  // hide() changes isShown() at once, but the blocker is checked only after a frame, when removed
  // objects have left the scene.
  frame();
  EXPECT_FALSE(events().isPointerOverUI()) << "no blocker is left behind";
  EXPECT_EQ(recorder->hits, 0);
}

TEST_F(DropdownTest, UnlockedOptionsCanBeChosenFromTheNextOpening) {
  // The locker reads the vector when the dropdown is clicked, so it has to be emptied before
  // open(); a list already open would keep its locked toggle.
  scene->find("Canvas/Speed")->getComponent<OptionLocker>()->indexesToDisable.clear();
  open();
  for (Toggle* t : dropdown->listToggles())
    EXPECT_TRUE(t->interactable);
  feed.click(option(1));
  EXPECT_EQ(dropdown->value(), 1);
  EXPECT_EQ(recorder->lastInt, 1);
}

TEST_F(DropdownTest, ANonInteractableDropdownDoesNotOpen) {
  dropdown->interactable = false;
  open();
  EXPECT_FALSE(dropdown->isShown());
}
