// veltrano-make-room: writes a made-up room measurement in REW's text export format to standard
// output, for the demo and for trying the auto-EQ without a microphone. The header says that
// it is synthetic and which model made it.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "eqfit/room_model.h"

namespace {

std::string Line(const char* format, double a, double b = 0, double c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Writes a synthetic room measurement (REW text export) to standard output."};
  app.name("veltrano-make-room");
  uint32_t seed = 7;
  app.add_option("--seed", seed, "Seed of the room's modes and noise")->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  const eqfit::RoomModel room = eqfit::RandomRoom(seed);
  std::vector<std::string> header = {
      "Synthetic measurement, not measured in a room: made by veltrano-make-room from a model",
      Line("Room model: seed %.0f, speaker roll-off below %.0f Hz, %.1f dB per octave above 1 kHz",
           seed, room.speakerCorner, room.slopeDbPerOctave),
      Line("Level %.1f dB at 1 kHz, noise %.2f dB per point", room.level, room.noiseDb),
  };
  for (const eqfit::RoomMode& m : room.modes)
    header.push_back(Line("Mode: %.1f Hz %+.1f dB Q %.2f", m.hz, m.db, m.q));
  header.push_back("Frequency Step: 1/48 octave");
  header.push_back("Start Frequency: 20.000 Hz");
  std::cout << eqfit::RewText(eqfit::MeasureRoom(room), header);
  return std::cout ? 0 : 1;
}
