#pragma once
// The end panel's "Save replay": keeps the recording of the scene just played as a file in the
// data folder, to watch again (ironfield FILE) or to share, and says where it went.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace game {

/// Saves the running scene's recording when its operation is called.
class ReplaySaver : public platform::Behaviour {
 public:
  platform::Ref<platform::ui::Text> status;  ///< "Replay saved: <file>" or why not

  template <class V>
  void visit(V& v) {
    v("status", status);
  }

  /// Writes the replay file and shows the outcome in `status`.
  void saveReplay();
};

}  // namespace game
