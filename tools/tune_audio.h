#pragma once
// veltrano-tune audio: the sound server's playback and capture nodes.
#include <CLI/CLI.hpp>

namespace tune {

struct AudioOptions {
  bool json = false;
};
CLI::App* AddAudioCommand(CLI::App& app, AudioOptions& o);
int RunAudio(const AudioOptions& o);

}  // namespace tune
