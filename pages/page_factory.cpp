/*
 * Turns a page number into a new page widget. The registry lookup rejects unknown numbers first;
 * then a table row decides between the channel engine with a description and the function page.
 * The widget finally takes its object name from the registry.
 */
#include "pages/channel_page.h"
#include "pages/device_page.h"
#include "pages/function_page.h"
#include "pages/page_spec.h"

namespace pages {

namespace {

// How each page of the registry is made: the channel-page engine from a description, or the
// function page of its own.
struct PageMaker {
  int number;
  const PageSpec* spec = nullptr;
};

constexpr PageMaker kMakers[] = {
    {.number = kPageMicrophone, .spec = &kMicrophonePage},
    {.number = kPageEffect, .spec = &kEffectPage},
    {.number = kPageFrontLeftRight, .spec = &kFrontPage},
    {.number = kPageCentre, .spec = &kCentrePage},
    {.number = kPageSurround, .spec = &kSurroundPage},
    {.number = kPageSubwoofer, .spec = &kSubwooferPage},
    {.number = kPageFunction},
    {.number = kPageMovieFrontLeftRight, .spec = &kMovieFrontPage},
    {.number = kPageMovieCentre, .spec = &kMovieCentrePage},
    {.number = kPageMovieSurround, .spec = &kMovieSurroundPage},
    {.number = kPageMovieSubwoofer, .spec = &kMovieSubwooferPage},
};

static_assert(params::OneRowPerPage(kMakers), "one maker per page of the registry");

}  // namespace

// The page number is used directly as the row index, so the rows of kMakers must stand in
// page-number order.
const PageSpec* SpecOfPage(int page) {
  return page >= 0 && page < kPageCount ? kMakers[page].spec : nullptr;
}

}  // namespace pages

DevicePage* CreatePage(int number, QWidget* parent, const PageContext& context) {
  const params::PageInfo* info = params::FindPage(number);
  if (!info) return nullptr;
  DevicePage* page = nullptr;
  if (const pages::PageSpec* spec = pages::SpecOfPage(number)) {
    page = new pages::ChannelPage(parent, *spec, context);
  } else {
    // FindPage has already turned unknown numbers away, so a null description here means the
    // function page.
    page = new RingWnd_WndFunctn(parent, context);
  }
  page->setObjectName(QString::fromUtf8(info->window));
  return page;
}
