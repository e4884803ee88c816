#include "platform/input/InputRecorder.h"

namespace platform {

InputRecorder::InputRecorder(Input& input, RecordingHeader header)
    : input_(input), startFrame_(input.frameIndex()) {
  recording_.header = std::move(header);
  input_.setObserver([this](const InputEvent& event) {
    RecordedEvent recorded;
    recorded.frame = input_.frameIndex() - startFrame_;
    recorded.event = event;
    recording_.events.push_back(std::move(recorded));
  });
}

InputRecorder::~InputRecorder() {
  stop();
}

void InputRecorder::stop() {
  if (!listening_) return;
  listening_ = false;
  input_.setObserver(nullptr);
}

}  // namespace platform
