#include "platform/ui/Image.h"

#include <algorithm>

namespace platform::ui {

void Image::setFillAmount(float amount) {
  fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace platform::ui
