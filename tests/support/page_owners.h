#pragma once
// Which device pages show a parameter address, read from the page registry and the
// directory's owners: what the tables of every page must agree with.
#include <set>

#include "pages/device_page.h"
#include "params/directory.h"
#include "params/page_registry.h"

namespace testsupport {

inline std::set<int> PagesShowing(const params::ParamInfo& info, int sub) {
  const std::vector<int> pages = params::PagesShowing(info.number, sub);
  return {pages.begin(), pages.end()};
}

// The function page reads the noise test back from its group while reports move only the
// indicator, and shows the decode mode from the mode flags the main window keeps.
inline bool ReadsBack(int page, int number) {
  return page != kPageFunction || (number != params::num::kModeFlags && number != 35);
}

}  // namespace testsupport
