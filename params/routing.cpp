/*
 * Maps a parameter number to the part of the main window that handles it, with no state of its
 * own.
 */
#include "params/routing.h"

#include "params/directory.h"

namespace params {

// Numbers without a case, unknown ones included, fall through to the pages, so a new parameter
// that needs special handling must get its own case here. The audio source has a separate route
// from the other control-bar values because its byte is stored as well.
Route RouteOf(int number) {
  switch (number) {
    case num::kMusicVolume:
    case num::kMicVolume:
    case num::kMusicLimit:
    case num::kMicLimit:
    case num::kStreamFormat:
    case num::kEffectVolume:
    case num::kEffectLimit:
      return Route::kControlBar;
    case num::kAudioSource:
      return Route::kSource;
    case num::kModeFlags:
      return Route::kMode;
    case num::kPresetSlot:
      return Route::kPresetSlot;
    case num::kLockState:
      return Route::kLockState;
    case num::kMuteBits:
      return Route::kMuteBits;
    case num::kLinkFlag:
      return Route::kLinkFlag;
    case num::kMicPhase:
      return Route::kMicPhase;
    default:
      return Route::kPages;
  }
}

}  // namespace params
