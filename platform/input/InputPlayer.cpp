#include "platform/input/InputPlayer.h"

namespace platform {

InputPlayer::InputPlayer(InputRecording recording, PointResolver resolver, std::string fileName)
    : recording_(std::move(recording)),
      resolver_(std::move(resolver)),
      fileName_(std::move(fileName)) {}

void InputPlayer::pump(Input& input) {
  if (!startFrame_) startFrame_ = input.frameIndex();
  const uint64_t frame = input.frameIndex() - *startFrame_;
  while (next_ < recording_.events.size() && recording_.events[next_].frame <= frame) {
    const RecordedEvent& recorded = recording_.events[next_];
    InputEvent event = recorded.event;
    if (recorded.source != PointSource::Screen) event.position = resolve(recorded);
    ++next_;
    input.push(event);
  }
}

Vec2 InputPlayer::resolve(const RecordedEvent& recorded) const {
  const std::string where = fileName_ + ":" + std::to_string(recorded.line) + ": ";
  std::optional<Vec2> point;
  if (recorded.source == PointSource::UiObject) {
    if (!resolver_.uiObject)
      throw RecordingError(where + "UI object positions need a resolver", recorded.line);
    point = resolver_.uiObject(recorded.uiObject);
    if (!point)
      throw RecordingError(where + "no active UI object \"" + recorded.uiObject + "\"",
                           recorded.line);
  } else {
    if (!resolver_.worldPoint)
      throw RecordingError(where + "world positions need a resolver", recorded.line);
    point = resolver_.worldPoint(recorded.worldPoint);
    if (!point) throw RecordingError(where + "the world point is not on the screen", recorded.line);
  }
  return *point;
}

}  // namespace platform
