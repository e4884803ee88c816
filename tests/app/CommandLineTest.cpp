// The game executable refuses bad command lines and broken asset files with a message that names
// the problem and a non-zero exit, and keeps a running scene going when one of its resources
// turns out broken.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Output and exit code of one run.
struct RunResult {
  int exitCode = -1;
  std::string output;
};

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("ironfield-cli-" + std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  RunResult run(const std::string& arguments, const std::string& name) const {
    const fs::path log = dir_ / (name + ".log");
    const std::string command = "SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen '" +
                                std::string(IRONFIELD_GAME_EXE) + "' " + arguments + " > '" +
                                log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            std::string(std::istreambuf_iterator<char>(in), {})};
  }

  // A copy of the game's assets with one file changed by `edit` (given the copy's root).
  fs::path brokenAssets(const std::string& name,
                        const std::function<void(const fs::path&)>& edit) const {
    const fs::path root = dir_ / name / "assets";
    fs::create_directories(root.parent_path());
    fs::copy("assets", root, fs::copy_options::recursive);
    edit(root);
    return root;
  }

  fs::path dir_;
};

void write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scene of one object; `object` is the inside of its braces.
std::string sceneOf(const std::string& object) {
  return "{\"objects\": [{" + object + "}]}";
}

// `depth` objects, each the only child of the one before.
std::string nestedScene(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i)
    text += "{\"name\": \"n\", \"children\": [";
  for (int i = 0; i < depth; ++i)
    text += "]}";
  return "{\"objects\": [" + text + "]}";
}

TEST_F(CommandLineTest, BadCommandLinesAreRefusedWithTheReason) {
  write(dir_ / "a-file", "x");
  fs::create_directories(dir_ / "a-folder");
  struct Case {
    std::string arguments;
    std::string told;  // part of the message
  };
  const std::string headless = "--headless --frames 1 ";
  // Header row: arguments, what the message says.
  const std::vector<Case> cases = {
      {headless + "--replay '" + (dir_ / "a-folder").string() + "'", "directory"},
      {headless + "--data-dir file::memory:", "file:"},
      {headless + "--data-dir '" + (dir_ / "a-file").string() + "'", "is a file, not a folder"},
      {headless + "--data-dir '" + (dir_ / "a-file" / "sub").string() + "'", "cannot be created"},
      {"--offscreen --frames 1 --width 0", "--width"},
      {"--offscreen --frames 1 --height -5", "--height"},
      {headless + "--assets '" + (dir_ / "missing").string() + "'", "does not exist"},
      {headless + "--scene NoSuch", "the scenes there are"},
      {"--solve-level 1 --level-asset NoSuch", "no resource \"NoSuch\""},
      {"--solve-level 99", "no level 99"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].arguments);
    const RunResult result = run(cases[i].arguments, "case" + std::to_string(i));
    EXPECT_NE(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find(cases[i].told), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("AddressSanitizer"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("runtime error"), std::string::npos) << result.output;
  }
}

TEST_F(CommandLineTest, BrokenAssetFilesStopTheStartWithTheLoadersMessage) {
  struct Case {
    std::string name;
    std::string file;  // under assets/
    std::string content;
    std::string told;  // file, object and field as the message names them
  };
  const std::string menu = "scenes/Menu.scene.json";
  // Header row: fault, file replaced, its new content, what the message names.
  const std::vector<Case> cases = {
      {"name-not-text", menu, sceneOf("\"name\": 5"), "Menu.scene.json: name: expected a string"},
      {"number-too-large", menu, sceneOf("\"name\": \"A\", \"position\": [1e999, 0, 0]"),
       "Menu.scene.json: not valid JSON"},
      {"huge-terrain", menu,
       sceneOf("\"name\": \"Ground\", \"components\": [{\"type\": \"Terrain\", "
               "\"resolution\": 100000}]"),
       "object \"Ground\": Terrain.resolution: must be 2"},
      {"int-out-of-range", menu, sceneOf("\"name\": \"A\", \"layer\": 5000000000"),
       "object \"A\": layer: integer out of range"},
      {"deep-nesting", menu, nestedScene(10000), "nested deeper than"},
      {"missing-prefab", menu, sceneOf("\"name\": \"A\", \"prefab\": \"NoSuch\""),
       "object \"A\": prefab: no prefab \"NoSuch\""},
      {"build-entry-not-text", "build.json", "{\"scenes\": [\"Menu\", 7]}",
       "build.json: scenes[1]: expected a scene name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path assets =
        brokenAssets(c.name, [&](const fs::path& root) { write(root / c.file, c.content); });
    const RunResult result =
        run("--headless --frames 1 --assets '" + assets.string() + "'", c.name);
    EXPECT_NE(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find(c.told), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("AddressSanitizer"), std::string::npos) << result.output;
  }
}

TEST_F(CommandLineTest, ABrokenLevelAssetIsReportedWithTheLoadersMessage) {
  const fs::path assets = brokenAssets("level-data", [](const fs::path& root) {
    write(root / "data" / "Level data.leveldata.json",
          "{\"levels\": [{\"gridSize\": 1073741824, \"scene\": \"Desert\"}]}");
  });
  const RunResult result =
      run("--headless --frames 2 --scene Desert --assets '" + assets.string() + "'", "level");
  EXPECT_NE(result.output.find("Level data.leveldata.json: levels: [0]: gridSize: must be 0"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("AddressSanitizer"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("runtime error"), std::string::npos) << result.output;
}

TEST_F(CommandLineTest, ABrokenPrefabLoadedWhileASceneRunsIsRefusedAndTheSceneGoesOn) {
  const fs::path assets = brokenAssets("arrow", [](const fs::path& root) {
    const fs::path file = root / "prefabs" / "effects" / "Arrow.prefab.json";
    const std::string text = read(file);
    write(file, text.substr(0, text.size() / 2));
  });
  const RunResult result =
      run("--headless --frames 30 --scene Battlefield --assets '" + assets.string() + "'", "run");
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("Cannot spawn \"Bowman\""), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("Arrow.prefab.json"), std::string::npos) << result.output;
}

}  // namespace
