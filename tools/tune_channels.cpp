/*
 * Prints one tab-separated row per equaliser channel. The name goes out untranslated because it is
 * what --channel looks up in the other commands, while the mode, page, channel and band count
 * follow the language of the messages.
 */
#include <iostream>

#include "tools/tune_commands.h"
#include "tools/tune_common.h"

namespace tune {

CLI::App* AddChannelsCommand(CLI::App& app, ChannelsOptions&) {
  return app.add_subcommand("channels", Help(QT_TRANSLATE_NOOP("veltrano", "列出均衡声道")));
}

// name, mode, page, channel and number of bands.
int Channels(const ChannelsOptions&) {
  using params::Tr;
  for (const params::EqChannel& c : params::EqChannels()) {
    const params::PageInfo& page = params::PageOf(c);
    std::cout << c.name << '\t' << Say(Tr(params::ModeText(page.mode))) << '\t'
              << Say(Tr(page.button)) << '\t' << Say(Tr(c.channel)) << '\t'
              << Say(Tr(QT_TRANSLATE_NOOP("veltrano", "%1个频段"),
                        {params::Literal(std::to_string(c.group.bands))}))
              << '\n';
  }
  return 0;
}

}  // namespace tune
