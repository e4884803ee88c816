#pragma once
// Records every event pushed into an Input, stamped with the frame it applies in, for replay.

#include "platform/input/Input.h"
#include "platform/input/InputRecording.h"

namespace platform {

/// Listens to an Input (as its observer) from construction until stop() or destruction.
class InputRecorder {
 public:
  /// Frame 0 of the recording is the next frame `input` begins.
  InputRecorder(Input& input, RecordingHeader header);
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  /// Stops listening; the recording keeps what was captured.
  void stop();
  const InputRecording& recording() const { return recording_; }

 private:
  Input& input_;
  uint64_t startFrame_;
  bool listening_ = true;
  InputRecording recording_;
};

}  // namespace platform
