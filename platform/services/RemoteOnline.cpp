#include "platform/services/RemoteOnline.h"

namespace platform {

RemoteServices makeRemoteServices(const std::string&, SessionFile, float) {
  return {};
}

}  // namespace platform
