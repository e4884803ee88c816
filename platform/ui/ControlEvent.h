#pragma once
// A control's event, fired the same way by every control: the calls the scene bound to it, then
// the handlers code added, each with the control's value (if it has one). Both lists are copied
// first, since a handler may add handlers or destroy the control's object.

#include <vector>

#include "platform/core/Binding.h"

namespace platform::ui {

template <class Handler, class... Value>
void fireControlEvent(const std::vector<OperationBinding>& bindings,
                      const std::vector<Handler>& handlers, const Value&... value) {
  const std::vector<OperationBinding> calls = bindings;
  const std::vector<Handler> code = handlers;
  for (const OperationBinding& call : calls) {
    if constexpr (sizeof...(Value) == 0)
      call.invoke();
    else
      call.invokeWith(value...);
  }
  for (const Handler& handler : code)
    handler(value...);
}

}  // namespace platform::ui
