#include "platform/input/InputComponents.h"

namespace platform {

void registerInputComponents() {}

}  // namespace platform
