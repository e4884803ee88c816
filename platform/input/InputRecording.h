#pragma once
// A recorded or hand-written input script: header lines (starting scene, level index, seed, screen
// size) and one event per line stamped with the frame it applies in. Format in
// platform/input/README.md. Pointer and touch positions may name a UI object or a world point
// instead of pixels; the player resolves those through callbacks the app provides.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/InputEvent.h"

namespace platform {

/// A recording that cannot be read, or a line that cannot be played; `what()` reads
/// "file:line: message".
struct RecordingError : std::runtime_error {
  RecordingError(const std::string& message, int line) : std::runtime_error(message), line(line) {}
  /// 1-based line of the file, 0 when no line is concerned.
  int line;
};

/// One stored value a recorded run started with (a saved replay carries the player's store).
struct StoredValue {
  std::string key;
  std::variant<std::int32_t, float, std::string> value;

  bool operator==(const StoredValue&) const = default;
};

/// Start conditions of a recorded run; each is optional.
struct RecordingHeader {
  std::optional<std::string> scene;
  std::optional<int> level;
  std::optional<uint64_t> seed;
  std::optional<glm::ivec2> screen;
  /// Game clock (seconds) and time scale when the scene was loaded.
  std::optional<double> clock;
  std::optional<float> timeScale;
  /// The engine random generator's whole state when the scene was loaded (instead of a seed).
  std::optional<std::string> random;
  /// The run started on exactly these store values (none or more): it plays on a scratch store
  /// that holds them, never on the player's own.
  bool storeSnapshot = false;
  std::vector<StoredValue> store;

  bool operator==(const RecordingHeader&) const = default;
};

/// Where the position of a pointer or touch line comes from.
enum class PointSource {
  Screen,    ///< pixels as written
  UiObject,  ///< centre of a UI object found by name or path
  World,     ///< screen point of a world position
};

/// One event line.
struct RecordedEvent {
  /// Frame it applies in, counted from the first frame of the recording (0).
  uint64_t frame = 0;
  InputEvent event;
  PointSource source = PointSource::Screen;
  /// UiObject: the object's name or "Canvas/Panel/Button" path.
  std::string uiObject;
  /// World: the world position.
  Vec3 worldPoint{0.0f};
  /// Line in the file it was read from (0 when recorded); not part of the comparison.
  int line = 0;

  bool operator==(const RecordedEvent& other) const {
    return frame == other.frame && event == other.event && source == other.source &&
           uiObject == other.uiObject && worldPoint == other.worldPoint;
  }
};

/// Header plus events in frame order.
struct InputRecording {
  /// Last frame a recording may stamp an event with (about 46 hours at 60 frames a second).
  static constexpr uint64_t kMaxFrame = 10'000'000;

  RecordingHeader header;
  std::vector<RecordedEvent> events;

  /// Reads the text format; throws RecordingError naming `fileName` and the line.
  static InputRecording parse(std::string_view text, const std::string& fileName = "recording");
  /// Reads a file; throws RecordingError.
  static InputRecording load(const std::filesystem::path& file);
  /// The text format; parse(toText()) gives an equal recording.
  std::string toText() const;
  /// Writes the text format; false when the file cannot be written.
  [[nodiscard]] bool save(const std::filesystem::path& file) const;

  bool operator==(const InputRecording&) const = default;
};

}  // namespace platform
