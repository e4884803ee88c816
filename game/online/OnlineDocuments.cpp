#include "game/online/OnlineDocuments.h"

namespace game {

platform::Sequence OnlineDocuments::WriteDoc(platform::DocumentReference doc,
                                             platform::FieldMap data, float waitSeconds,
                                             std::function<void()> afterWrite,
                                             std::function<void()> closing) {
  doc.setMerge(data);
  if (afterWrite) afterWrite();
  co_await platform::wait(waitSeconds);
  if (closing) closing();
}

}  // namespace game
