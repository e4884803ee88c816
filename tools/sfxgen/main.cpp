// sfxgen OUTDIR: synthesizes the game's sound effects into OUTDIR as 16-bit mono WAV files and
// prints each file's length and levels, so a change to a recipe can be checked without listening.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/sfxgen/Sounds.h"
#include "tools/sfxgen/WavWriter.h"

namespace {

double decibels(double level) {
  // Full scale, 1.0, is 0 dB and 0.5 is about -6.02 dB; silence gives minus infinity without
  // calling log10 on zero.
  return level > 0.0 ? 20.0 * std::log10(level) : -INFINITY;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Synthesizes Ironfield's sound effects as 16-bit mono WAV files."};
  std::string outDir;
  app.add_option("OUTDIR", outDir, "folder to write the .wav files into (created if missing)")
      ->required();
  // The macro returns from main on a parse error or a help request, so nothing below runs without
  // OUTDIR.
  CLI11_PARSE(app, argc, argv);

  std::error_code error;
  // A folder that already exists is not an error, and the error_code overload reports failure
  // without throwing.
  std::filesystem::create_directories(outDir, error);
  if (error) {
    std::fprintf(stderr, "sfxgen: cannot create '%s': %s\n", outDir.c_str(),
                 error.message().c_str());
    return 1;
  }

  std::printf("%-18s %8s %8s %9s %9s %8s\n", "file", "seconds", "bytes", "peak dB", "rms dB",
              "clipped");
  for (const sfxgen::Sound& sound : sfxgen::makeSounds()) {
    const std::vector<std::int16_t> pcm = sfxgen::toPcm16(sound.samples);
    const std::vector<std::uint8_t> wav = sfxgen::encodeWav(pcm, sfxgen::kSampleRate);
    const std::string path = (std::filesystem::path(outDir) / sound.fileName).string();
    // The first failure ends the run; files written before it stay in the folder.
    if (const std::string failure = sfxgen::writeFile(path, wav); !failure.empty()) {
      std::fprintf(stderr, "sfxgen: %s\n", failure.c_str());
      return 1;
    }

    // Levels are measured on the PCM, after rounding and clamping, so they describe what the file
    // holds.
    double peak = 0.0, sumSquares = 0.0;
    int clipped = 0;
    for (std::int16_t s : pcm) {
      // Dividing by 32768 puts -32768 at exactly -1.0, while 32767 stays just below 1.0.
      const double v = s / 32768.0;
      peak = std::max(peak, std::fabs(v));
      sumSquares += v * v;
      // Counts samples sitting at either limit, including one that reaches it without having been
      // clamped.
      if (s == 32767 || s == -32768) ++clipped;
    }
    const double rms = pcm.empty() ? 0.0 : std::sqrt(sumSquares / static_cast<double>(pcm.size()));
    std::printf("%-18s %8.3f %8zu %9.2f %9.2f %8d\n", sound.fileName.c_str(),
                static_cast<double>(pcm.size()) / sfxgen::kSampleRate, wav.size(), decibels(peak),
                decibels(rms), clipped);
  }
  return 0;
}
