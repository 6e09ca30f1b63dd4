/*
 * Holds the two constant tables that describe the device pages and their equaliser channels, and
 * answers lookups on them. Pages are found by using their number as an index, so the row order is
 * part of the contract and is checked at compile time. Channels point to their page by number and
 * carry the addresses of their bands and filters. PagesShowing joins the two tables: it takes a
 * parameter's owner from the directory, then searches either the channels or the owners listed on
 * each page. The tables never change, so the spans, references and pointers handed out stay valid
 * for the life of the program.
 */
#include "params/page_registry.h"

#include <algorithm>
#include <iterator>

#include "params/text.h"

namespace params {

namespace {

using M = Mode;
using O = Owner;

// Row i must be page number i, because FindPage and PageOf index this array directly. A singing
// page and its movie twin list the same owner where both show the same single values: kFrontPages
// stands on pages 2 and 7, while kSingingFrontPage stands on page 2 alone.
constexpr PageInfo kPages[] = {
    {.number = kPageMicrophone,
     .mode = M::kSinging,
     .button = QT_TRANSLATE_NOOP("veltrano", "话 筒"),
     .window = "RingWnd_WndMicphone",
     .charts = 1,
     .shows = {O::kMicPage}},
    {.number = kPageEffect,
     .mode = M::kSinging,
     .button = QT_TRANSLATE_NOOP("veltrano", "效 果"),
     .window = "RingWnd_WndEffect",
     .charts = 1,
     .shows = {O::kEffectPage}},
    {.number = kPageFrontLeftRight,
     .mode = M::kSinging,
     .button = QT_TRANSLATE_NOOP("veltrano", "左 右"),
     .window = "RingWnd_WndLeftRiht",
     .charts = 2,
     .shows = {O::kFrontPages, O::kSingingFrontPage}},
    {.number = kPageCentre,
     .mode = M::kSinging,
     .button = QT_TRANSLATE_NOOP("veltrano", "中 置"),
     .window = "RingWnd_WndMid",
     .charts = 1,
     .shows = {O::kCentrePages}},
    {.number = kPageSurround,
     .mode = M::kSinging,
     .button = QT_TRANSLATE_NOOP("veltrano", "后环/侧环"),
     .window = "RingWnd_WndSurround",
     .charts = 2,
     .shows = {O::kSurroundPages}},
    {.number = kPageSubwoofer,
     .mode = M::kSinging,
     .button = QT_TRANSLATE_NOOP("veltrano", "超重低"),
     .window = "RingWnd_WndSubwoof",
     .charts = 1,
     .shows = {O::kSubwooferPages}},
    {.number = kPageFunction,
     .mode = M::kMovie,
     .button = QT_TRANSLATE_NOOP("veltrano", "功 能"),
     .window = "RingWnd_WndFunctn",
     .shows = {O::kFunctionPage}},
    {.number = kPageMovieFrontLeftRight,
     .mode = M::kMovie,
     .button = QT_TRANSLATE_NOOP("veltrano", "左 右"),
     .window = "RingWnd_WndFlmLftRght",
     .charts = 2,
     .shows = {O::kFrontPages}},
    {.number = kPageMovieCentre,
     .mode = M::kMovie,
     .button = QT_TRANSLATE_NOOP("veltrano", "中 置"),
     .window = "RingWnd_WndFlmMid",
     .charts = 1,
     .shows = {O::kCentrePages}},
    {.number = kPageMovieSurround,
     .mode = M::kMovie,
     .button = QT_TRANSLATE_NOOP("veltrano", "后环/侧环"),
     .window = "RingWnd_WndFlmSurround",
     .charts = 2,
     .shows = {O::kSurroundPages}},
    {.number = kPageMovieSubwoofer,
     .mode = M::kMovie,
     .button = QT_TRANSLATE_NOOP("veltrano", "超重低"),
     .window = "RingWnd_WndFlmSubwoof",
     .charts = 1,
     .shows = {O::kSubwooferPages}},
};

// Rows of one page stay next to each other, since PagesShowing drops a repeated page only when it
// equals the last one it added. The microphone row sets no filterSub and so keeps the default -1,
// which tells ChannelHolds and the name table that its filters are not entries of the shared
// filter tables.
constexpr EqChannel kEqChannels[] = {
    {.name = "front-left",
     .page = kPageFrontLeftRight,
     .channel = QT_TRANSLATE_NOOP("veltrano", "左声道"),
     .group = SingEqGroup(0),
     .filterSub = kFrontLeft},
    {.name = "front-right",
     .page = kPageFrontLeftRight,
     .channel = QT_TRANSLATE_NOOP("veltrano", "右声道"),
     .group = SingEqGroup(1),
     .filterSub = kFrontRight},
    {.name = "centre",
     .page = kPageCentre,
     .channel = QT_TRANSLATE_NOOP("veltrano", "中置声道"),
     .group = SingEqGroup(2),
     .filterSub = kCentre},
    {.name = "surround-left",
     .page = kPageSurround,
     .channel = QT_TRANSLATE_NOOP("veltrano", "左环绕"),
     .group = SingEqGroup(3),
     .filterSub = kSurroundLeft},
    {.name = "surround-right",
     .page = kPageSurround,
     .channel = QT_TRANSLATE_NOOP("veltrano", "右环绕"),
     .group = SingEqGroup(4),
     .filterSub = kSurroundRight},
    {.name = "subwoofer",
     .page = kPageSubwoofer,
     .channel = QT_TRANSLATE_NOOP("veltrano", "超重低音"),
     .group = SingEqGroup(5),
     .filterSub = kSubwoofer},
    {.name = "mic",
     .page = kPageMicrophone,
     .channel = QT_TRANSLATE_NOOP("veltrano", "话筒"),
     .group = SingEqGroup(7)},
    {.name = "movie.front-left",
     .page = kPageMovieFrontLeftRight,
     .channel = QT_TRANSLATE_NOOP("veltrano", "左声道"),
     .group = MovieEqGroup(0),
     .filterSub = kFrontLeft},
    {.name = "movie.front-right",
     .page = kPageMovieFrontLeftRight,
     .channel = QT_TRANSLATE_NOOP("veltrano", "右声道"),
     .group = MovieEqGroup(1),
     .filterSub = kFrontRight},
    {.name = "movie.centre",
     .page = kPageMovieCentre,
     .channel = QT_TRANSLATE_NOOP("veltrano", "中置声道"),
     .group = MovieEqGroup(2),
     .filterSub = kCentre},
    {.name = "movie.surround-left",
     .page = kPageMovieSurround,
     .channel = QT_TRANSLATE_NOOP("veltrano", "左环绕"),
     .group = MovieEqGroup(3),
     .filterSub = kSurroundLeft},
    {.name = "movie.surround-right",
     .page = kPageMovieSurround,
     .channel = QT_TRANSLATE_NOOP("veltrano", "右环绕"),
     .group = MovieEqGroup(4),
     .filterSub = kSurroundRight},
    {.name = "movie.subwoofer",
     .page = kPageMovieSubwoofer,
     .channel = QT_TRANSLATE_NOOP("veltrano", "超重低音"),
     .group = MovieEqGroup(5),
     .filterSub = kSubwoofer},
};

// Fails the build when a page is missing, added twice or out of order, which would make an index
// lookup return the wrong row.
static_assert(OneRowPerPage(kPages));

// A page's equaliser channels are its charts, channel 0 first.
constexpr bool ChannelsMatchCharts() {
  // A page without any channel passes whatever its chart count is: the effect page has one chart
  // and no row in kEqChannels. A page with channels needs exactly as many as it has charts, so
  // front left/right with 2 charts needs 2 rows.
  for (const PageInfo& p : kPages) {
    int count = 0;
    for (const EqChannel& c : kEqChannels)
      count += c.page == p.number ? 1 : 0;
    if (count != 0 && count != p.charts) return false;
  }
  return true;
}
static_assert(ChannelsMatchCharts());

// A page that names one owner leaves its second slot value-initialised, and that slot is compared
// too. The caller therefore has to keep Owner::kNone out.
bool Shows(const PageInfo& page, Owner owner) {
  return std::find(std::begin(page.shows), std::end(page.shows), owner) != std::end(page.shows);
}

// Whether one of a channel's bands or filter corners lives at (number, sub).
bool ChannelHolds(const EqChannel& c, int number, int sub) {
  const EqGroup& g = c.group;
  // The sub-index is not compared for band numbers, because all bands of a channel are on the same
  // page. PagesShowing has already checked that the address is valid.
  if (number == g.frequency || number == g.gain || number == g.q) return true;
  // Filter corners share one parameter number between the channels of a mode, so here the
  // sub-index decides which channel is meant.
  if (c.filterSub < 0 || sub != c.filterSub) return false;
  const bool movie = PageOf(c).mode == Mode::kMovie;
  return number == (movie ? num::kMovieHighPass : num::kSingHighPass) ||
         number == (movie ? num::kMovieLowPass : num::kSingLowPass);
}

}  // namespace

// Returns the Chinese source text, which is only marked for translation here; whoever shows it has
// to translate it. Any mode other than kSinging reads as the movie mode.
std::string_view ModeText(Mode mode) {
  return mode == Mode::kSinging ? QT_TRANSLATE_NOOP("veltrano", "唱歌模式")
                                : QT_TRANSLATE_NOOP("veltrano", "电影模式");
}

std::span<const PageInfo> Pages() {
  return kPages;
}

const PageInfo* FindPage(int number) {
  // Both bounds are checked, so -1 and kPageCount (11) give nullptr instead of reading outside the
  // table.
  return number >= 0 && number < kPageCount ? &kPages[number] : nullptr;
}

const PageInfo& PageOf(const EqChannel& channel) {
  // No bounds check: the channel must carry a real page number, as the rows of kEqChannels do.
  return kPages[channel.page];
}

// Relies on the page order: the first match is page 0 for singing and page 6, the function page,
// for movie.
int FirstPageOf(Mode mode) {
  for (const PageInfo& p : kPages) {
    if (p.mode == mode) return p.number;
  }
  return -1;
}

std::span<const EqChannel> EqChannels() {
  return kEqChannels;
}

// Exact match on the whole name, prefix included: "centre" and "movie.centre" are different
// channels, and an unknown name gives nullptr.
const EqChannel* FindEqChannel(std::string_view name) {
  for (const EqChannel& c : kEqChannels) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

std::vector<int> PagesShowing(int number, int sub) {
  std::vector<int> out;
  // This check comes first because the directory entry is dereferenced right after it.
  if (!IsValidAddress(number, sub)) return out;
  const Owner owner = FindParameter(number)->owner;
  // Values with these two owners belong to equaliser channels, so the page follows from the
  // channel that holds the address and not from the owners a page lists.
  if (owner == Owner::kSingingPages || owner == Owner::kMoviePages) {
    for (const EqChannel& c : kEqChannels) {
      // Two channels of one page can hold the same number, so the page is added once.
      if (ChannelHolds(c, number, sub) && (out.empty() || out.back() != c.page))
        out.push_back(c.page);
    }
    return out;
  }
  for (const PageInfo& p : kPages) {
    // A value without an owner yields an empty list. A value owned by kCentrePages yields {3, 8},
    // and names.cpp reads more than one page as a value that both modes show.
    if (owner != Owner::kNone && Shows(p, owner)) out.push_back(p.number);
  }
  return out;
}

}  // namespace params
