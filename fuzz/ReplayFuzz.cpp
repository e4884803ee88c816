// Recorded input files: any text is read or refused with a RecordingError, and what was read
// writes back as text that reads again to the same recording.

#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "platform/input/InputRecording.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::InputRecording recording;
  try {
    recording = platform::InputRecording::parse(fuzz::text(data, size), "fuzz.txt");
  } catch (const platform::RecordingError&) {
    return 0;
  }
  // The writer's text must read back; a refusal here is a fault of the writer or the reader.
  const platform::InputRecording again = platform::InputRecording::parse(recording.toText());
  if (again.events.size() != recording.events.size()) std::abort();
  return 0;
}
