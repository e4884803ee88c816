#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/input/Input.h"
#include "platform/input/InputPlayer.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/InputRecording.h"
#include "platform/input/TestInput.h"

using namespace platform;

namespace {

// A short session touching every kind of event.
void playSession(TestInput& feed, Input& input) {
  feed.press("left shift");
  feed.moveTo({10.5f, 20.25f});
  feed.frames();
  feed.buttonDown(0);
  feed.wheel(-1.5f);
  feed.frames(2);
  feed.moveTo({0.1f, 719.0f});
  feed.buttonUp(0);
  feed.release(KeyCode::LeftShift);
  feed.type("Na\"me\\ \n");
  feed.frames();
  feed.touchDown(2, {300, 400});
  input.push(InputEvent::screenSize(1024, 768));
  feed.frames();
  feed.touchMove(2, {310, 390});
  feed.frames();
  feed.touchUp(2, {310, 390});
  feed.frames();
}

}  // namespace

TEST(InputRecordingTest, WrittenRecordingParsesBackIdentical) {
  Input input;
  TestInput feed(input);
  RecordingHeader header;
  header.scene = "Level 1";
  header.level = 3;
  header.seed = 12345678901234ULL;
  header.screen = glm::ivec2(1280, 720);
  // What a saved replay carries: the clock, time scale, generator state and the store.
  header.clock = 123.45678901234567;
  header.timeScale = 0.5f;
  header.random = "1 2 3";
  header.storeSnapshot = true;
  header.store = {{"level", 4}, {"camMoveSpeed", 15.25f}, {"userName", std::string("Sir \"B\"")}};
  InputRecorder recorder(input, header);
  playSession(feed, input);
  recorder.stop();

  const InputRecording& recorded = recorder.recording();
  ASSERT_EQ(recorded.events.size(), 12u);
  EXPECT_EQ(recorded.events.front().frame, 0u);
  EXPECT_EQ(recorded.events.back().frame, 6u);

  const InputRecording parsed = InputRecording::parse(recorded.toText());
  EXPECT_EQ(parsed, recorded) << recorded.toText();

  // Named per process: another build's suite may run this test at the same time.
  const auto file = std::filesystem::temp_directory_path() /
                    ("ironfield_input_roundtrip-" + std::to_string(::getpid()) + ".txt");
  ASSERT_TRUE(recorded.save(file));
  EXPECT_EQ(InputRecording::load(file), recorded);
  std::filesystem::remove(file);
}

TEST(InputRecordingTest, PlaybackReproducesTheRecordedStateFrameByFrame) {
  // What the game saw in each frame of the live session.
  auto snapshot = [](const Input& in) {
    std::string s =
        std::to_string(in.mousePosition().x) + "," + std::to_string(in.mousePosition().y);
    s += in.getKey(KeyCode::LeftShift) ? " shift" : "";
    s += in.getMouseButtonDown(0) ? " down" : "";
    s += in.getMouseButtonUp(0) ? " up" : "";
    s += " wheel" + std::to_string(in.getAxis("Mouse ScrollWheel"));
    s += " touches" + std::to_string(in.touchCount()) + " text[" + in.inputString() + "]";
    s += " screen" + std::to_string(in.screenWidth());
    return s;
  };
  Input live;
  std::vector<std::string> liveFrames;
  TestInput liveFeed(live, [&] {
    live.beginFrame();
    liveFrames.push_back(snapshot(live));
  });
  InputRecorder recorder(live, {});
  playSession(liveFeed, live);
  recorder.stop();

  Input replay;
  InputPlayer player(InputRecording::parse(recorder.recording().toText()));
  replay.addFeed(&player);
  std::vector<std::string> replayFrames;
  for (size_t i = 0; i < liveFrames.size(); ++i) {
    replay.beginFrame();
    replayFrames.push_back(snapshot(replay));
  }
  EXPECT_TRUE(player.finished());
  EXPECT_EQ(replayFrames, liveFrames);
}

TEST(InputRecordingTest, HandWrittenLinesResolveNamedPositionsWhenPlayed) {
  const char* text =
      "# a hand-written script\n"
      "scene Menu\n"
      "\n"
      "0 move ui Canvas/Start button\n"
      "2 touch down 1 world 3 0 -4.5\n"
      "2 key down x\n";
  const InputRecording recording = InputRecording::parse(text, "script.txt");
  EXPECT_EQ(recording.header.scene, "Menu");
  ASSERT_EQ(recording.events.size(), 3u);
  EXPECT_EQ(recording.events[0].source, PointSource::UiObject);
  EXPECT_EQ(recording.events[0].uiObject, "Canvas/Start button");
  EXPECT_EQ(recording.events[1].worldPoint, Vec3(3, 0, -4.5f));

  PointResolver resolver;
  resolver.uiObject = [](const std::string& name) -> std::optional<Vec2> {
    if (name == "Canvas/Start button") return Vec2(640, 100);
    return std::nullopt;
  };
  resolver.worldPoint = [](const Vec3& world) {
    return std::optional<Vec2>(Vec2(world.x * 10, -world.z * 10));
  };
  Input input;
  InputPlayer player(recording, resolver, "script.txt");
  input.addFeed(&player);
  input.beginFrame();
  EXPECT_EQ(input.mousePosition(), Vec2(640, 100));
  input.beginFrame();
  EXPECT_EQ(input.touchCount(), 0) << "frame 1 has no events";
  input.beginFrame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.getTouch(0).position, Vec2(30, 45));
  EXPECT_TRUE(input.getKeyDown(KeyCode::X));

  // A name that the scene does not hold is reported with its line.
  InputPlayer missing(InputRecording::parse("0 move ui Nowhere\n", "script.txt"), resolver,
                      "script.txt");
  Input other;
  other.addFeed(&missing);
  try {
    other.beginFrame();
    FAIL() << "expected an error";
  } catch (const RecordingError& e) {
    EXPECT_EQ(e.line, 1);
    EXPECT_STREQ(e.what(), "script.txt:1: no active UI object \"Nowhere\"");
  }
}

TEST(InputRecordingTest, MalformedLinesAreReportedWithTheirLineNumber) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  };
  // text                                   line  message
  const Case cases[] = {
      {"0 move 1 2\n3 jump 4\n", 2, "unknown event \"jump\""},
      {"seed 4\n\n0 key down hyper\n", 3, "unknown key \"hyper\""},
      {"0 move 1\n", 1, "missing y"},
      {"0 move 1 two\n", 1, "expected a number for y, got \"two\""},
      {"5 key down x\n4 key up x\n", 2, "frame 4 comes after frame 5"},
      {"0 button down 7\n", 1, "mouse button must be 0, 1 or 2"},
      {"0 text \"open\n", 1, "a quoted string is not closed"},
      {"1 key down x\nscene Menu\n", 2, "header line \"scene\" after the first event"},
      {"ironfield-input 2\n", 1, "unsupported format version"},
      {"screen 800\n", 1, "missing screen height"},
      {"# fine\nlevel one\n", 2, "expected a number for level index"},
      {"0 touch slide 1 2 3\n", 1, "expected \"down\", \"move\" or \"up\" after touch"},
      {"0 move 1 2 3\n", 1, "unexpected \"3\" at the end of the line"},
      {"2147483647 key down x\n", 1, "frame number 2147483647 lies outside 0 … 10000000"},
      {"4294967296 key down x\n", 1, "frame number 4294967296 lies outside"},
      {"0 move inf 2\n", 1, "expected a finite number for x"},
      {"0 screen 100000 10\n", 1, "screen width 100000 lies outside 1 … 16384"},
      {"level -1\n", 1, "level index -1 lies outside 0 … 100000"},
      {"store \"level\" long 4\n", 1, "unknown stored type \"long\""},
      {"store level int 4\n", 1, "expected store \"<key>\" int|float|string <value>"},
      {"store \"name\" string plain\n", 1, "a stored string is written in quotes"},
      {"clock -1\n", 1, "the clock must be a finite number of seconds"},
  };
  for (const Case& c : cases) {
    try {
      InputRecording::parse(c.text, "bad.txt");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const RecordingError& e) {
      EXPECT_EQ(e.line, c.line) << c.text;
      const std::string prefix = "bad.txt:" + std::to_string(c.line) + ": ";
      EXPECT_EQ(std::string(e.what()).rfind(prefix + c.message, 0), 0u)
          << "got: " << e.what() << "\nexpected to start with: " << prefix << c.message;
    }
  }
}
