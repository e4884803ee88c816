// What the game reads when SDL delivers the player's input: real SDL events pushed into SDL's own
// queue (the offscreen video driver needs no display) and read back through Input, as a frame
// does. The window here is 640 × 360 window units on a 1280 × 720 drawable (a HiDPI screen at
// twice the density) unless a case says otherwise.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/input/Input.h"
#include "platform/render/SdlInputFeed.h"

// Positions print as numbers when a check fails.
namespace glm {
void PrintTo(const vec2& v, std::ostream* out) {
  *out << "(" << v.x << ", " << v.y << ")";
}
}  // namespace glm

namespace {

using namespace platform;

constexpr glm::ivec2 kWindow{640, 360};
constexpr glm::ivec2 kDrawable{1280, 720};

// An SDL event of `type`, zero but for what `fill` sets: as the system sends them (window units,
// y down; fingers as fractions of the window).
template <class Fill>
SDL_Event sdlEvent(Uint32 type, Fill fill) {
  SDL_Event e{};
  e.type = type;
  fill(e);
  return e;
}
SDL_Event motionAt(int x, int y) {
  return sdlEvent(SDL_MOUSEMOTION, [&](SDL_Event& e) {
    e.motion.x = x;
    e.motion.y = y;
  });
}
SDL_Event buttonAt(Uint32 type, Uint8 button, int x, int y) {
  return sdlEvent(type, [&](SDL_Event& e) {
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
  });
}
SDL_Event wheel(int x, int y, Uint32 direction) {
  return sdlEvent(SDL_MOUSEWHEEL, [&](SDL_Event& e) {
    e.wheel.x = x;
    e.wheel.y = y;
    e.wheel.direction = direction;
  });
}
// The same mouse event as SDL makes it up from a touch.
SDL_Event madeFromATouch(SDL_Event e) {
  if (e.type == SDL_MOUSEMOTION) e.motion.which = SDL_TOUCH_MOUSEID;
  if (e.type == SDL_MOUSEWHEEL) e.wheel.which = SDL_TOUCH_MOUSEID;
  return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  return sdlEvent(type, [&](SDL_Event& e) {
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
  });
}
SDL_Event key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint8 repeat = 0) {
  return sdlEvent(type, [&](SDL_Event& e) {
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
  });
}
SDL_Event windowEvent(Uint8 event, int data1 = 0, int data2 = 0) {
  return sdlEvent(SDL_WINDOWEVENT, [&](SDL_Event& e) {
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
  });
}

class SdlInputFeedTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!videoUp) *why = SDL_GetError();
  }
  static void TearDownTestSuite() {
    if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  void SetUp() override {
    if (!videoUp) GTEST_SKIP() << "SDL's offscreen video driver does not start: " << *why;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    fresh();
  }
  void TearDown() override {
    if (feed) input->removeFeed(feed.get());
  }

  // A new input and feed on the HiDPI window (or `window` when given).
  void fresh(SDL_Window* window = nullptr) {
    if (feed) input->removeFeed(feed.get());
    input = std::make_unique<Input>();
    feed = std::make_unique<SdlInputFeed>(window);
    if (!window) feed->setSizes(kWindow, kDrawable);
    input->setScreenSize(feed->drawableSize().x, feed->drawableSize().y);
    input->addFeed(feed.get());
  }
  // Puts `events` into SDL's queue and runs the start of a frame, which reads them.
  void send(const std::vector<SDL_Event>& events) {
    for (SDL_Event e : events)
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    input->beginFrame();
  }

  static inline bool videoUp = false;
  static inline std::unique_ptr<std::string> why = std::make_unique<std::string>();
  std::unique_ptr<Input> input;
  std::unique_ptr<SdlInputFeed> feed;
};

TEST_F(SdlInputFeedTest, PointerPositionsAreDrawablePixelsFromTheBottomLeft) {
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    Vec2 position;  // drawable pixels, y up
    int held;       // mouse button held afterwards, -1: none
  };
  // Header row: what, events (window units, y down), position read, button held.
  const std::vector<Case> cases = {
      {"motion", {motionAt(100, 50)}, {200, 620}, -1},
      {"top-left corner", {motionAt(0, 0)}, {0, 720}, -1},
      {"bottom-right corner", {motionAt(640, 360)}, {1280, 0}, -1},
      {"left press, no motion first",
       {buttonAt(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20)},
       {20, 680},
       0},
      {"right press", {buttonAt(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 320, 180)}, {640, 360}, 1},
      {"middle press", {buttonAt(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 1)}, {2, 718}, 2},
      {"a side button is no button and no move",
       {motionAt(5, 5), buttonAt(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 300, 300)},
       {10, 710},
       -1},
      {"press and release",
       {buttonAt(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 7, 7),
        buttonAt(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 8, 8)},
       {16, 704},
       -1},
      {"motion SDL made from a touch is dropped",
       {motionAt(5, 5), madeFromATouch(motionAt(300, 300))},
       {10, 710},
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    send(c.events);
    EXPECT_EQ(input->mousePosition(), c.position);
    for (int button = 0; button < Input::kMouseButtons; ++button)
      EXPECT_EQ(input->getMouseButton(button), button == c.held) << "button " << button;
  }
}

TEST_F(SdlInputFeedTest, WheelNotchesArePositiveAwayFromThePlayerWhateverTheSystemSetting) {
  struct Case {
    const char* what;
    SDL_Event event;
    Vec2 scroll;  // x: to the right, y: away from the player
  };
  // Header row: what, wheel event, notches read.
  const Case cases[] = {
      {"away", wheel(0, 1, SDL_MOUSEWHEEL_NORMAL), {0, 1}},
      {"towards, two notches", wheel(0, -2, SDL_MOUSEWHEEL_NORMAL), {0, -2}},
      {"natural scrolling reports it flipped", wheel(0, 1, SDL_MOUSEWHEEL_FLIPPED), {0, -1}},
      {"sideways", wheel(3, 0, SDL_MOUSEWHEEL_NORMAL), {3, 0}},
      {"sideways, flipped", wheel(1, 0, SDL_MOUSEWHEEL_FLIPPED), {-1, 0}},
      {"made up from a touch", madeFromATouch(wheel(0, 4, SDL_MOUSEWHEEL_NORMAL)), {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    send({c.event});
    EXPECT_EQ(input->mouseScrollDelta(), c.scroll);
  }
}

TEST_F(SdlInputFeedTest, FingersAreDrawablePixelsWithSmallIdsReusedOnceLifted) {
  // SDL gives fingers as fractions of the window from the top-left, with large ids of its own.
  send({finger(SDL_FINGERDOWN, 9001, 0.25f, 0.75f), finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f)});
  ASSERT_EQ(input->touchCount(), 2);
  EXPECT_EQ(input->getTouch(0).fingerId, 0);
  EXPECT_EQ(input->getTouch(0).position, Vec2(320, 180));
  EXPECT_EQ(input->getTouch(1).fingerId, 1);
  EXPECT_EQ(input->getTouch(1).position, Vec2(640, 360));
  EXPECT_EQ(input->mousePosition(), Vec2(320, 180)) << "the first finger drives the pointer";

  // A finger SDL never reported down moves nothing; the known one moves.
  send({finger(SDL_FINGERMOTION, 7, 0.9f, 0.9f), finger(SDL_FINGERMOTION, 42, 1.0f, 0.0f)});
  ASSERT_NE(input->findTouch(1), nullptr);
  EXPECT_EQ(input->findTouch(1)->position, Vec2(1280, 720));
  EXPECT_EQ(input->touchCount(), 2);

  // Lifting the first frees its id for the next finger down.
  send({finger(SDL_FINGERUP, 9001, 0.25f, 0.75f)});
  send({finger(SDL_FINGERDOWN, 5, 0.0f, 1.0f)});
  const Touch* again = input->findTouch(0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->position, Vec2(0, 0));
  EXPECT_EQ(again->phase, TouchPhase::Began);
}

TEST_F(SdlInputFeedTest, KeysAreReadByWhatTheyTypeOncePerPress) {
  struct Case {
    SDL_Keycode sym;        // what the key types on the player's layout
    SDL_Scancode scancode;  // where it sits on the keyboard
    const char* name;       // the name the game asks for
  };
  // Header row: SDL key, its place, the game's name for it.
  const Case cases[] = {
      {SDLK_a, SDL_SCANCODE_Q, "a"},  // the key left of "z" on an AZERTY keyboard
      {SDLK_z, SDL_SCANCODE_Z, "z"},
      {SDLK_0, SDL_SCANCODE_0, "0"},
      {SDLK_9, SDL_SCANCODE_9, "9"},
      {SDLK_F1, SDL_SCANCODE_F1, "f1"},
      {SDLK_F11, SDL_SCANCODE_F11, "f11"},
      {SDLK_KP_5, SDL_SCANCODE_KP_5, "[5]"},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, "enter"},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, "return"},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, "left shift"},
      {SDLK_RGUI, SDL_SCANCODE_RGUI, "right cmd"},
      {SDLK_UP, SDL_SCANCODE_UP, "up"},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, "page down"},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, "escape"},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, "space"},
      {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, "`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    send({key(SDL_KEYDOWN, c.sym, c.scancode)});
    EXPECT_TRUE(input->getKeyDown(c.name));
    // The system's key repeat is no new press.
    send({key(SDL_KEYDOWN, c.sym, c.scancode, 1)});
    EXPECT_TRUE(input->getKey(c.name));
    EXPECT_FALSE(input->getKeyDown(c.name));
    send({key(SDL_KEYUP, c.sym, c.scancode)});
    EXPECT_TRUE(input->getKeyUp(c.name));
    EXPECT_FALSE(input->getKey(c.name));
  }
  // A key the game has no name for presses nothing.
  fresh();
  send({key(SDL_KEYDOWN, SDLK_F24, SDL_SCANCODE_F24)});
  EXPECT_FALSE(input->anyKeyDown());
}

TEST_F(SdlInputFeedTest, EveryKeyTheGameNamesComesFromSomeKeyOnTheKeyboard) {
  // Each place on the keyboard, through SDL's default layout, to the game's key: a name the
  // game offers that no key reaches could never be pressed.
  std::set<KeyCode> reached;
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
    reached.insert(
        SdlInputFeed::keyOf(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode))));
  for (int code = 1; code < kKeyCodeCount; ++code) {
    const auto keyCode = static_cast<KeyCode>(code);
    EXPECT_TRUE(reached.count(keyCode)) << keyName(keyCode);
  }
}

TEST_F(SdlInputFeedTest, TextWindowSizeAndQuit) {
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  SDL_strlcpy(typed.text.text, "é!", sizeof typed.text.text);
  send({typed});
  EXPECT_EQ(input->inputString(), "é!");

  // Without a window the new size is taken as it comes, and pointer positions follow it.
  send({windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), motionAt(100, 100)});
  EXPECT_EQ(input->screenSize(), Vec2(800, 600));
  EXPECT_EQ(input->mousePosition(), Vec2(100, 500));
  EXPECT_FALSE(feed->quitRequested());

  const SDL_Event quits[] = {windowEvent(SDL_WINDOWEVENT_CLOSE), SDL_Event{SDL_QUIT}};
  for (const SDL_Event& quit : quits) {
    fresh();
    send({quit});
    EXPECT_TRUE(feed->quitRequested()) << quit.type;
  }
}

TEST_F(SdlInputFeedTest, AWindowGivesItsOwnSize) {
  SDL_Window* window = SDL_CreateWindow("input", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        320, 200, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  fresh(window);
  EXPECT_EQ(feed->drawableSize(), glm::ivec2(320, 200));
  send({motionAt(10, 10)});
  EXPECT_EQ(input->mousePosition(), Vec2(10, 190));
  input->removeFeed(feed.get());
  feed.reset();
  SDL_DestroyWindow(window);
}

}  // namespace
