/*
 * Works on an in-memory copy: the tuning file is read into a block, the flattening settings for
 * one channel are applied to it, and the block is then written to the output path.
 */
#include "tools/tune_flatten.h"

#include "eqfit/channel_bands.h"
#include "tools/tune_command.h"
#include "tools/tune_common.h"

namespace tune {

CLI::App* AddFlattenCommand(CLI::App& app, FlattenOptions& o) {
  CLI::App* c = app.add_subcommand(
      "flatten",
      Help(QT_TRANSLATE_NOOP("veltrano", "把一个声道的峰值频段都设为 0 dB，并写出新文件")));
  AddStartAndChannel(*c, o.file, o.channel);
  AddOutput(*c, o.output);
  return c;
}

int Flatten(const FlattenOptions& o) {
  const params::EqChannel& channel = FindChannel(o.channel);
  devlink::FullStateBlock block = ReadBlock(o.file);
  // The whole plan is computed before the loop changes any value it was computed from.
  const std::vector<params::BandSetting> plan = eqfit::FlatSettings(channel, ValuesOf(block));
  for (const params::BandSetting& s : plan)
    SetValue(block, *s.parameter, s.newValue);
  WriteBlock(o.output, block);
  PrintSettings(plan);
  return 0;
}

}  // namespace tune
