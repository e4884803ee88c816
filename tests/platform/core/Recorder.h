#pragma once
// A behaviour that writes down every lifecycle callback it receives.

#include <string>
#include <vector>

#include "platform/core/Binding.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"

namespace testing_support {

inline std::vector<std::string>& journal() {
  static std::vector<std::string> lines;
  return lines;
}

class Recorder : public platform::Behaviour {
 public:
  std::string label = "r";
  platform::Ref<platform::GameObject> friendObject;
  platform::Ref<Recorder> friendRecorder;
  int counter = 0;
  std::vector<platform::OperationBinding> calls;

  template <class V>
  void visit(V& v) {
    v("label", label);
    v("friendObject", friendObject);
    v("friendRecorder", friendRecorder);
    v("counter", counter);
    v("calls", calls);
  }
  void bump() { ++counter; }
  void add(int amount) { counter += amount; }

 protected:
  void awake() override { journal().push_back(label + ".awake"); }
  void onEnable() override { journal().push_back(label + ".onEnable"); }
  void start() override { journal().push_back(label + ".start"); }
  void update() override { journal().push_back(label + ".update"); }
  void lateUpdate() override { journal().push_back(label + ".lateUpdate"); }
  void fixedUpdate() override { journal().push_back(label + ".fixedUpdate"); }
  void onDisable() override { journal().push_back(label + ".onDisable"); }
  void onDestroy() override { journal().push_back(label + ".onDestroy"); }
};

inline void registerRecorder() {
  platform::ComponentRegistry::instance()
      .add<Recorder>("Recorder")
      .operation("bump", &Recorder::bump)
      .operation("add", &Recorder::add);
}

}  // namespace testing_support
