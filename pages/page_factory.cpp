#include "pages/channel_page.h"
#include "pages/device_page.h"
#include "pages/function_page.h"
#include "pages/page_spec.h"

namespace pages {

const PageSpec* SpecOfPage(int page) {
  const std::span<const PageSpec> singing = SingingPageSpecs();
  const std::span<const PageSpec> movie = MoviePageSpecs();
  if (page >= kPageMicrophone && page < kPageFunction) return &singing[static_cast<size_t>(page)];
  if (page > kPageFunction && page < kPageCount)
    return &movie[static_cast<size_t>(page - kPageMovieFrontLeftRight)];
  return nullptr;
}

}  // namespace pages

DevicePage* CreatePage(int number, QWidget* parent, const PageContext& context) {
  if (const pages::PageSpec* spec = pages::SpecOfPage(number))
    return new pages::ChannelPage(parent, *spec, context);
  if (number == kPageFunction) return new RingWnd_WndFunctn(parent, context);
  return nullptr;
}
