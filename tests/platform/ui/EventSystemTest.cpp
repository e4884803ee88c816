/*
 * Feeds mouse and touch input through the event system and checks which objects react and how much
 * work the hit tests take. Reactions are counted by a recorder bound in the scene text or by
 * handlers that write to local variables. Presses, moves and lifts sent one by one need
 * feed.frames() before their effect is read. The last two tests compare the number of draw lists
 * built with a count taken earlier in the same scene, so only the difference matters.
 */
#include <map>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GridLayoutGroup.h"
#include "tests/platform/ui/UiFixture.h"

using namespace ui_test;

namespace {

// Two buttons bound to a recorder; the second is not interactable. The first has a label child
// that is itself a raycast target.
const char* kButtons = R"({
  "objects": [
    { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ],
      "children": [
        { "name": "Recorder", "components": [ { "type": "CallRecorder" } ] },
        { "name": "Start", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
              "anchoredPosition": [100, 100], "sizeDelta": [200, 50] },
            { "type": "Image" },
            { "type": "Button", "onClick": [ { "target": "Canvas/Recorder", "call": "CallRecorder.hit" } ] } ],
          "children": [
            { "name": "Label", "components": [
                { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20] },
                { "type": "Text", "text": "Start" } ] } ] },
        { "name": "Locked", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
              "anchoredPosition": [400, 100], "sizeDelta": [200, 50] },
            { "type": "Image" },
            { "type": "Button", "interactable": false,
              "onClick": [ { "target": "Canvas/Recorder", "call": "CallRecorder.hit" } ] } ] }
      ] }
  ]
})";

class EventSystemTest : public UiFixture {};

}  // namespace

TEST_F(EventSystemTest,
       AClickRunsTheButtonsBindingsOnlyWhenPressAndReleaseLandOnAnInteractableButton) {
  struct Case {
    const char* what;
    Vec2 press;
    Vec2 release;
    int hits;
  };
  // what                                   press       release     hits
  const Case cases[] = {
      {"click on the button", {150, 110}, {150, 110}, 1},
      {"click on its label bubbles up", {200, 125}, {200, 125}, 1},
      {"click on the locked button", {450, 110}, {450, 110}, 0},
      {"click on empty screen", {50, 400}, {50, 400}, 0},
      {"press on it, release elsewhere", {150, 110}, {50, 400}, 0},
      {"press elsewhere, release on it", {50, 400}, {150, 110}, 0},
  };
  for (const Case& c : cases) {
    // Loading the scene again gives each case a recorder that starts at zero. The recorder has to
    // be looked up after this, as the old one goes with its scene.
    load(kButtons);
    auto* recorder = scene->find("Canvas/Recorder")->getComponent<CallRecorder>();
    feed.hover(c.press);
    feed.buttonDown();
    // Runs the press at its own point before the pointer moves on, so the cases with two different
    // points really press in one place and release in another.
    feed.frames();
    feed.moveTo(c.release);
    feed.buttonUp();
    feed.frames();
    EXPECT_EQ(recorder->hits, c.hits) << c.what;
  }
}

TEST_F(EventSystemTest, ButtonPressFromCodeHonoursTheInteractableFlag) {
  load(kButtons);
  auto* recorder = scene->find("Canvas/Recorder")->getComponent<CallRecorder>();
  auto* start = scene->find("Canvas/Start")->getComponent<Button>();
  start->press();
  EXPECT_EQ(recorder->hits, 1);
  start->interactable = false;
  // Neither this call nor the click after it may count, so the hits stay at the 1 from the first
  // press.
  start->press();
  feed.click({150, 110});
  EXPECT_EQ(recorder->hits, 1);
}

TEST_F(EventSystemTest, WhileSomethingTakesTheInputNothingUnderThePointerIsEnteredOrClicked) {
  load(kButtons);
  auto* recorder = scene->find("Canvas/Recorder")->getComponent<CallRecorder>();
  int entered = 0;
  scene->find("Canvas/Start")->getComponent<Button>()->addPointerEnterHandler([&] { ++entered; });
  int taken = 0;
  // The capture receives the input events in place of the UI. It refers to a local counter and is
  // held by the shared Input instance, so it has to be cleared before the test returns.
  Input::instance().setCapture([&](const InputEvent&) { ++taken; });
  // Starts on empty screen so that the next hover crosses the button's edge, which would count as
  // an enter if the capture let it through.
  feed.hover({50, 400});
  feed.hover({150, 110});
  feed.click({150, 110});
  EXPECT_GT(taken, 0);
  EXPECT_EQ(entered, 0) << "the pointer entered a button under the capture";
  EXPECT_EQ(recorder->hits, 0) << "a click went through the capture";

  Input::instance().clearCapture();
  // The first move after the capture ends enters the button. The click stays inside it, so entered
  // remains 1.
  feed.hover({151, 111});
  feed.click({150, 110});
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(recorder->hits, 1);
}

TEST_F(EventSystemTest, PointerEnterFiresOncePerCellEnteredWhileDraggingAcrossAGrid) {
  for (const bool touch : {false, true}) {
    // Input is shared between the two rounds, so the mouse state is cleared before the touch
    // round, and the screen size is set again after the reset.
    Input::instance().reset();
    Input::instance().setScreenSize(800, 600);
    scene = std::make_unique<Scene>("Grid");
    GameObject& canvas = makeCanvas();
    GameObject& panel = makeRect("Grid", canvas, {100, 100}, {200, 200});
    auto& grid = panel.addComponent<GridLayoutGroup>();
    grid.cellSize = {50, 50};
    grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    // Four columns of 50 fill the panel's width of 200. The layout also replaces the 10 by 10 size
    // that the buttons are made with.
    grid.constraintCount = 4;
    std::vector<std::string> entered;
    for (int i = 0; i < 16; ++i) {
      Button& cell = makeButton(std::to_string(i), panel, {0, 0}, {10, 10});
      // The troop picture inside a cell is a raycast target of its own.
      GameObject& picture = makeRect("Picture", cell.gameObject(), {10, 10}, {30, 30});
      picture.addComponent<Image>();
      // The handler outlives this iteration, so it takes a copy of the pointer and reads the name
      // when the pointer enters.
      GameObject* cellObject = &cell.gameObject();
      cell.addPointerEnterHandler([&entered, cellObject] { entered.push_back(cellObject->name); });
    }
    // Along the top row (y from 250 to 300): cells 0..3, passing over each picture, then back to 2.
    const std::vector<Vec2> path = {{105, 290}, {125, 275}, {140, 260}, {160, 290}, {175, 275},
                                    {215, 275}, {230, 262}, {275, 280}, {290, 290}, {240, 280}};
    if (touch) {
      feed.touchDrag(0, path);
    } else {
      feed.drag(path);
    }
    // In x, cell 0 covers 100 to 150, cell 1 up to 200, cell 2 up to 250 and cell 3 up to 300. The
    // ten points thus give five enters: moving between a cell and its picture adds none, while
    // coming back to cell 2 at x = 240 counts again.
    EXPECT_EQ(entered, (std::vector<std::string>{"0", "1", "2", "3", "2"}))
        << (touch ? "touch" : "mouse");
  }
}

TEST_F(EventSystemTest, PointerIsOverUiOnlyAboveAnUnblockedRaycastTarget) {
  GameObject& canvas = makeCanvas();
  makeRect("Panel", canvas, {0, 0}, {200, 200}).addComponent<Image>();
  makeRect("Decoration", canvas, {300, 0}, {200, 200}).addComponent<Image>().raycastTarget = false;
  GameObject& faded = makeRect("Faded", canvas, {600, 0}, {200, 200});
  // The flag is on the parent only, yet it has to take the image inside out of the hit test.
  faded.addComponent<CanvasGroup>().blocksRaycasts = false;
  makeRect("Inside", faded, {0, 0}, {200, 200}).addComponent<Image>();

  struct Case {
    Vec2 point;
    bool over;
  };
  // point        over
  const Case cases[] = {
      {{100, 100}, true},   // the panel
      {{199, 199}, true},   // its last pixel
      {{200, 100}, false},  // just right of it
      {{400, 100}, false},  // an image that is no raycast target
      {{700, 100}, false},  // under a group that lets the pointer through
      {{400, 500}, false},  // empty screen
  };
  for (const Case& c : cases) {
    feed.hover(c.point);
    EXPECT_EQ(events().isPointerOverUI(), c.over) << c.point.x << "," << c.point.y;
  }

  // Each finger is asked about by its id. Finger 4 rests on the panel and finger 5 on empty
  // screen, so one answer for all pointers would fail one of the checks.
  feed.touchDown(4, {100, 100});
  feed.touchDown(5, {400, 500});
  feed.frames();
  EXPECT_TRUE(events().isPointerOverUI(4));
  EXPECT_FALSE(events().isPointerOverUI(5));
  EXPECT_FALSE(events().isPointerOverUI(6)) << "no such finger";
}

TEST_F(EventSystemTest, TheLastDrawnTargetIsHitUnlessAnotherCanvasSortsAbove) {
  GameObject& canvas = makeCanvas();
  std::map<std::string, int> clicks;
  auto counted = [&](Button& b) {
    // The name is copied into the handler, while the map is shared by reference so that both
    // buttons count in the same place.
    b.addClickHandler([&clicks, name = b.gameObject().name] { ++clicks[name]; });
    return &b;
  };
  counted(makeButton("Below", canvas, {0, 0}, {100, 100}));
  counted(makeButton("Above", canvas, {50, 0}, {100, 100}));
  // Below covers x from 0 to 100 and Above from 50 to 150, so 75 lies on both and the drawing
  // order decides.
  feed.click({75, 50});
  EXPECT_EQ(clicks["Above"], 1) << "the later sibling draws on top";
  EXPECT_EQ(clicks["Below"], 0);

  // A nested canvas that overrides sorting lifts the earlier sibling over the later one.
  GameObject& below = *scene->find("Canvas/Below");
  auto& lifted = below.addComponent<Canvas>();
  lifted.overrideSorting = true;
  lifted.sortingOrder = 5;
  feed.click({75, 50});
  // The counts carry on from the first click: Below gets its first one now and Above stays at 1.
  EXPECT_EQ(clicks["Below"], 1);
  EXPECT_EQ(clicks["Above"], 1);
}

TEST_F(EventSystemTest, ManyFingersShareOneHitTestListPerFrameAndEachPressStillLands) {
  load(kButtons);
  auto* recorder = scene->find("Canvas/Recorder")->getComponent<CallRecorder>();
  auto& events = scene->system<EventSystem>();
  // Ten fingers resting and moving over the button: one list a frame, however many fingers.
  for (int finger = 0; finger < 10; ++finger)
    feed.touchDown(finger, {110.0f + static_cast<float>(finger) * 10, 110});
  feed.frames();
  // Taken after the frame that handled the presses, so only the lists built for the moves are
  // counted.
  const int afterPress = events.pointerDrawListBuilds();
  for (int frame = 0; frame < 5; ++frame) {
    for (int finger = 0; finger < 10; ++finger)
      feed.touchMove(finger, {112.0f + static_cast<float>(finger) * 10, 112});
    feed.frames();
  }
  // Fifty moves in five frames, but five lists. A list per finger would give 50.
  EXPECT_EQ(events.pointerDrawListBuilds() - afterPress, 5);
  // Lifting them all clicks once per finger that pressed the button.
  for (int finger = 0; finger < 10; ++finger)
    feed.touchUp(finger, {112.0f + static_cast<float>(finger) * 10, 112});
  feed.frames();
  // The fingers end between x = 112 and 202, still on the button that spans 100 to 300, so each
  // press is completed by its own lift.
  EXPECT_EQ(recorder->hits, 10);
}

namespace {

// Asks whether the pointer is over the UI several times in its update, as placement checks do.
class OverUiAsker : public Behaviour {
 public:
  int asks = 20;
  bool over = false;
  // Asks through the scene's own event system, the one whose lists the test counts, and keeps the
  // last answer for the test to read.
  void update() override {
    auto& events = gameObject().scene().system<EventSystem>();
    for (int i = 0; i < asks; ++i)
      over = events.isPointerOverUI();
  }
  template <class V>
  void visit(V&) {}
};

}  // namespace

TEST_F(EventSystemTest, QueriesOfAFrameShareOneListThatNeverOutlivesTheUiItShows) {
  load(kButtons);
  auto& events = scene->system<EventSystem>();
  auto& asker = scene->createObject("Asker").addComponent<OverUiAsker>();
  feed.hover({150, 110});
  EXPECT_TRUE(asker.over);
  // Twenty questions in the updates and the pointer pass: two lists a frame.
  const int before = events.pointerDrawListBuilds();
  for (int i = 0; i < 5; ++i)
    frame();
  // Two lists in each of five frames make 10. A new list for each of the twenty questions would
  // give at least 100.
  EXPECT_EQ(events.pointerDrawListBuilds() - before, 10);

  // Between frames a query sees what the last frame left: a destroyed button is gone, a new one
  // is there.
  GameObject& start = *scene->find("Canvas/Start");
  scene->destroy(&start);
  frame();
  // The frame before this carried out the destroy, so a list still holding the button would point
  // at an object that is gone.
  EXPECT_EQ(events.raycast({150, 110}), nullptr);
  makeButton("Late", *scene->find("Canvas"), {0, 300}, {100, 100});
  // No frame has run since the button was made, so a list kept from the last frame would miss it.
  // The point lies in its area, 0 to 100 across and 300 to 400 up.
  EXPECT_EQ(events.raycast({50, 350}), scene->find("Canvas/Late"));
  frame();
  EXPECT_TRUE(events.raycast({50, 350}));
}
