#pragma once
// Plays a recording back as an input feed: at the start of each frame it pushes the events of that
// frame. Lines that name a UI object or a world point are turned into screen pixels by the app's
// resolver when they are played.

#include <functional>
#include <optional>
#include <string>

#include "platform/input/Input.h"
#include "platform/input/InputRecording.h"

namespace platform {

/// Turns named positions into screen pixels (origin bottom-left); nullopt when it cannot.
struct PointResolver {
  /// Centre of the active UI object with this name or path.
  std::function<std::optional<Vec2>(const std::string& nameOrPath)> uiObject;
  /// Screen point of a world position through the main camera.
  std::function<std::optional<Vec2>(const Vec3& world)> worldPoint;
};

/// An InputFeed that replays a recording; register it with Input::addFeed.
class InputPlayer : public InputFeed {
 public:
  /// `fileName` names the recording in errors.
  explicit InputPlayer(InputRecording recording, PointResolver resolver = {},
                       std::string fileName = "recording");

  /// Pushes the events of the frame about to begin (frame 0 is the first pump). A position that
  /// cannot be resolved throws RecordingError with its line.
  void pump(Input& input) override;
  /// Every event has been pushed.
  bool finished() const { return next_ >= recording_.events.size(); }
  const RecordingHeader& header() const { return recording_.header; }

 private:
  Vec2 resolve(const RecordedEvent& recorded) const;

  InputRecording recording_;
  PointResolver resolver_;
  std::string fileName_;
  std::optional<uint64_t> startFrame_;
  size_t next_ = 0;
};

}  // namespace platform
