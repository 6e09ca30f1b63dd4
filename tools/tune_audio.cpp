/*
 * Fetches the sound server's nodes in one call and prints them on stdout, as one JSON object with
 * a playback and a capture array or as tab-separated rows that begin with the translated kind. A
 * listing that fails throws a Refusal before anything is printed, so stdout holds no partial list.
 */
#include "tools/tune_audio.h"

#include <nlohmann/json.hpp>

#include <iostream>

#include "audio/audio.h"
#include "tools/tune_command.h"
#include "tools/tune_common.h"

namespace tune {

CLI::App* AddAudioCommand(CLI::App& app, AudioOptions& o) {
  CLI::App* c = app.add_subcommand(
      "audio", Help(QT_TRANSLATE_NOOP("veltrano", "列出声音服务器 PipeWire 的播放和录音设备")));
  c->add_flag("--json", o.json,
              Help(QT_TRANSLATE_NOOP("veltrano", "输出 JSON，而不是以制表符分隔的行")));
  return c;
}

int RunAudio(const AudioOptions& o) {
  const audio::NodeList nodes = audio::ListNodes();
  if (nodes.error) throw Refusal{*nodes.error};
  if (o.json) {
    auto list = [](const std::vector<audio::Node>& from) {
      // An explicit array, because a default-constructed json is null: with no nodes the output
      // stays [] rather than turning into null.
      nlohmann::json out = nlohmann::json::array();
      for (const audio::Node& n : from) {
        out.push_back({{"name", n.name},
                       {"description", n.description},
                       {"channels", n.Channels()},
                       {"positions", n.positions}});
      }
      return out;
    };
    const nlohmann::json out = {{"playback", list(nodes.playback)},
                                {"capture", list(nodes.capture)}};
    std::cout << out.dump(2) << '\n';
    return 0;
  }
  const std::string playback = Help(QT_TRANSLATE_NOOP("veltrano", "播放"));
  const std::string capture = Help(QT_TRANSLATE_NOOP("veltrano", "录音"));
  auto print = [](const std::string& kind, const std::vector<audio::Node>& from) {
    for (const audio::Node& n : from) {
      std::string positions;
      // The comma goes in once the string has text, so FL and FR give "FL,FR", and a node without
      // positions leaves its column empty.
      for (const std::string& p : n.positions)
        positions += (positions.empty() ? "" : ",") + p;
      std::cout << kind << '\t' << n.name << '\t' << n.Channels() << '\t' << positions << '\t'
                << n.description << '\n';
    }
  };
  print(playback, nodes.playback);
  print(capture, nodes.capture);
  return 0;
}

}  // namespace tune
