#pragma once
// Looking at a rendered picture the way a player would: colour classes, where a colour shows, how
// varied a region is. Pictures are kept as PNG files under $IRONFIELD_SHOTS when it is set.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include <glm/glm.hpp>

#include "platform/render/Image.h"

namespace pictures {

using platform::Image;

/// A pixel as linear-ish RGB in [0, 1] (the picture's own sRGB values, scaled).
inline glm::vec3 rgb(const Image& image, int x, int y) {
  return glm::vec3(
             image.pixel(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1))) /
         255.0f;
}

/// Writes `image` as $IRONFIELD_SHOTS/<name>.png when that variable is set (to look at it).
inline void keep(const Image& image, const std::string& name) {
  const char* dir = std::getenv("IRONFIELD_SHOTS");
  if (dir == nullptr || *dir == '\0') return;
  std::filesystem::create_directories(dir);
  (void)platform::savePng(image, std::filesystem::path(dir) / (name + ".png"));
}

/// An empty scratch folder for the running test case, holding an empty "data" folder for the game's
/// progress store. Named per process too: other builds of the game may run the same test at once.
inline std::filesystem::path freshScratchFolder(const std::string& prefix) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) /
      (prefix + std::to_string(getpid()) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "data");
  return dir;
}

/// One run of the game executable, offscreen, through recorded input.
struct GameRun {
  std::string executable;           ///< path of the ironfield binary
  std::filesystem::path input;      ///< the recorded input to replay
  int frames = 0;                   ///< frames to run
  std::filesystem::path dataDir;    ///< progress store the run opens
  std::filesystem::path shot;       ///< where the screenshot goes
  std::filesystem::path log;        ///< the run's output
  std::filesystem::path dump = {};  ///< the scene dump at the end, when set
  std::string extraArguments = {};  ///< more command-line options, already quoted
};

/// Runs the game and loads its screenshot (kept under `name`, see keep()); a failed run or a
/// missing picture is a test failure that shows the run's output.
inline Image playOffscreen(const GameRun& run, const std::string& name) {
  std::string command = "SDL_AUDIODRIVER=dummy '" + run.executable + "' --offscreen --replay '" +
                        run.input.string() + "' --frames " + std::to_string(run.frames) +
                        " --data-dir '" + run.dataDir.string() + "' --screenshot '" +
                        run.shot.string() + "'";
  if (!run.dump.empty()) command += " --dump-scene '" + run.dump.string() + "'";
  if (!run.extraArguments.empty()) command += " " + run.extraArguments;
  command += " > '" + run.log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream log(run.log);
  const std::string output((std::istreambuf_iterator<char>(log)), {});
  EXPECT_EQ(status, 0) << output;
  std::string error;
  std::optional<Image> image = platform::loadImage(run.shot, &error);
  if (!image) {
    ADD_FAILURE() << "no screenshot: " << error << "\n" << output;
    return {};
  }
  keep(*image, name);
  return *image;
}

/// The unit colours of the two sides, as lit on screen: clearly blue, clearly red.
inline bool isKnightBlue(glm::vec3 c) {
  return c.b > 0.35f && c.b > c.r + 0.25f && c.b > c.g + 0.15f;
}
inline bool isEnemyRed(glm::vec3 c) {
  return c.r > 0.35f && c.r > c.g + 0.3f && c.r > c.b + 0.3f;
}

/// Where pixels of one colour class show: how many, and their centre.
struct Blob {
  int pixels = 0;
  glm::vec2 center{0.0f};
};

/// The pixels matching `is` inside [low, high) (the whole picture by default).
inline Blob find(const Image& image, const std::function<bool(glm::vec3)>& is,
                 glm::ivec2 low = {0, 0}, glm::ivec2 high = {-1, -1}) {
  if (high.x < 0) high = {image.width, image.height};
  Blob blob;
  glm::dvec2 sum(0.0);
  for (int y = low.y; y < high.y; ++y) {
    for (int x = low.x; x < high.x; ++x) {
      if (!is(rgb(image, x, y))) continue;
      ++blob.pixels;
      sum += glm::dvec2(x, y);
    }
  }
  if (blob.pixels > 0) blob.center = glm::vec2(sum / static_cast<double>(blob.pixels));
  return blob;
}

/// True when some pixel within `radius` of `p` is within `tolerance` (per channel) of `color`.
inline bool near(const Image& image, glm::ivec2 p, int radius, glm::vec3 color, float tolerance) {
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      const glm::vec3 d = glm::abs(rgb(image, p.x + dx, p.y + dy) - color);
      if (d.r <= tolerance && d.g <= tolerance && d.b <= tolerance) return true;
    }
  }
  return false;
}

/// Mean colour of the rectangle [low, high).
inline glm::vec3 mean(const Image& image, glm::ivec2 low, glm::ivec2 high) {
  glm::dvec3 sum(0.0);
  int n = 0;
  for (int y = low.y; y < high.y; ++y) {
    for (int x = low.x; x < high.x; ++x) {
      sum += glm::dvec3(rgb(image, x, y));
      ++n;
    }
  }
  return n > 0 ? glm::vec3(sum / static_cast<double>(n)) : glm::vec3(0.0f);
}

/// Standard deviation of the brightness over the whole picture (0 for a uniform picture).
inline float brightnessSpread(const Image& image) {
  double sum = 0.0;
  double squares = 0.0;
  const double n = static_cast<double>(image.width) * image.height;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const glm::vec3 c = rgb(image, x, y);
      const double l = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
      sum += l;
      squares += l * l;
    }
  }
  const double m = sum / n;
  return static_cast<float>(std::sqrt(std::max(squares / n - m * m, 0.0)));
}

}  // namespace pictures
