#pragma once

namespace params {

// Where the main window sends a parameter it is given or asked for.
enum class Route {
  kControlBar,  // levels, limits, stream format
  kSource,      // 17: control bar, stored in SourceByte
  kMode,        // 23: ModeFlags, page-button bar, control bar, then the pages
  kPresetSlot,  // 26: main window
  kLockState,   // 27: main window
  kMuteBits,    // 30: page-button bar, then the pages
  kLinkFlag,    // 140: LinkFlag, menu mark, page host
  kMicPhase,    // 176: main window
  kPages,       // everything else: broadcast to / queried from the pages
};

Route RouteOf(int number);

}  // namespace params
