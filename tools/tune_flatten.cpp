#include "tools/tune_flatten.h"

#include "eqfit/channel_bands.h"
#include "tools/tune_common.h"

namespace tune {

CLI::App* AddFlattenCommand(CLI::App& app, FlattenOptions& o) {
  CLI::App* c = app.add_subcommand(
      "flatten",
      Help(QT_TRANSLATE_NOOP("veltrano", "把一个声道的峰值频段都设为 0 dB，并写出新文件")));
  c->add_option("FILE", o.file, Help(QT_TRANSLATE_NOOP("veltrano", "作为起点的调音数据文件")))
      ->required();
  c->add_option("--channel", o.channel,
                Help(QT_TRANSLATE_NOOP("veltrano", "均衡声道，例如 front-left、movie.centre")))
      ->required();
  c->add_option("-o,--output", o.output, Help(QT_TRANSLATE_NOOP("veltrano", "新的调音数据文件")))
      ->required();
  return c;
}

int Flatten(const FlattenOptions& o) {
  const params::EqChannel& channel = FindChannel(o.channel);
  devlink::FullStateBlock block = ReadBlock(o.file);
  const std::vector<params::BandSetting> plan = eqfit::FlatSettings(channel, ValuesOf(block));
  for (const params::BandSetting& s : plan)
    SetValue(block, *s.parameter, s.newValue);
  WriteBlock(o.output, block);
  PrintSettings(plan);
  return 0;
}

}  // namespace tune
