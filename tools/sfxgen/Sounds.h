#pragma once
// The game's sound effects as recipes over the Synth toolkit.

#include <string>
#include <vector>

#include "tools/sfxgen/Synth.h"

namespace sfxgen {

/// One generated sound: its file name and its samples.
struct Sound {
  std::string fileName;  // e.g. "attack_sword.wav"
  Buffer samples;
};

/// Every sound the game loads, synthesized from fixed seeds, finished (DC removed, faded,
/// normalized).
std::vector<Sound> makeSounds();

}  // namespace sfxgen
