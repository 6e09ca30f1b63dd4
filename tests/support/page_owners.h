#pragma once
// Which device pages show a parameter address, read from the directory's owners: what the
// tables of every page must agree with.
#include <set>

#include "pages/device_page.h"
#include "params/directory.h"

namespace testsupport {

inline std::set<int> PagesShowing(const params::ParamInfo& info, int sub) {
  using params::Owner;
  switch (info.owner) {
    case Owner::kMicPage:
      return {kPageMicrophone};
    case Owner::kEffectPage:
      return {kPageEffect};
    case Owner::kFrontPages:
      return {kPageFrontLeftRight, kPageMovieFrontLeftRight};
    case Owner::kSingingFrontPage:
      return {kPageFrontLeftRight};
    case Owner::kCentrePages:
      return {kPageCentre, kPageMovieCentre};
    case Owner::kSurroundPages:
      return {kPageSurround, kPageMovieSurround};
    case Owner::kSubwooferPages:
      return {kPageSubwoofer, kPageMovieSubwoofer};
    case Owner::kFunctionPage:
      return {kPageFunction};
    case Owner::kMoviePages: {
      // Equaliser groups 91.. and filter channels of 136/137: front L, front R, centre,
      // surround L, surround R, subwoofer.
      static constexpr int kGroupPage[] = {7, 7, 8, 9, 9, 10};
      if (info.number >= params::num::kMovieHighPass) return {kGroupPage[sub]};
      return {kGroupPage[(info.number - 91) % 6]};
    }
    case Owner::kSingingPages: {
      // Equaliser groups 109.. and filter channels of 138/139: front L, front R, centre,
      // surround L, surround R, subwoofer, (none), microphone, (none).
      static constexpr int kGroupPage[] = {2, 2, 3, 4, 4, 5, -1, 0, -1};
      const int page = info.number >= params::num::kSingHighPass
                           ? kGroupPage[sub]
                           : kGroupPage[(info.number - 109) % 9];
      if (page < 0) return {};
      return {page};
    }
    default:
      return {};
  }
}

// The function page reads the noise test back from its group while reports move only the
// indicator, and shows the decode mode from the mode flags the main window keeps.
inline bool ReadsBack(int page, int number) {
  return page != kPageFunction || (number != params::num::kModeFlags && number != 35);
}

}  // namespace testsupport
