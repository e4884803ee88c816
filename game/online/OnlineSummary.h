#pragma once
// The account a run left on the device, for the end-of-run line of headless runs.

#include <string>

namespace game {

/// End-of-run line of a run that ends in the online menu.
struct OnlineSummary {
  OnlineSummary() = delete;

  /// "online UserId <id>, userName <name>", both as stored now.
  static std::string line();
};

}  // namespace game
