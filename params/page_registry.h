#pragma once
// The device pages, one row each: what the page buttons, the names, the filter import, the undo
// history and the tests know of a page. The widgets of each page are made in
// pages/page_factory.cpp, one row per page in the same order.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "params/directory.h"

namespace params {

enum class Mode : uint8_t { kSinging, kMovie };

// "唱歌模式" or "电影模式", as the mode buttons read. The texts of this file are marked for
// translation in kTextContext (params/text.h).
std::string_view ModeText(Mode mode);

// Page numbers of the page host.
enum PageNumber : int {
  kPageMicrophone,
  kPageEffect,
  kPageFrontLeftRight,
  kPageCentre,
  kPageSurround,
  kPageSubwoofer,
  kPageFunction,
  kPageMovieFrontLeftRight,
  kPageMovieCentre,
  kPageMovieSurround,
  kPageMovieSubwoofer,
  kPageCount,
};

// True when rows has one row per page, in page-number order: for the tables that follow the
// registry.
template <typename Row, size_t N>
constexpr bool OneRowPerPage(const Row (&rows)[N]) {
  if (N != kPageCount) return false;
  for (size_t i = 0; i < N; ++i) {
    if (rows[i].number != static_cast<int>(i)) return false;
  }
  return true;
}

struct PageInfo {
  int number;
  Mode mode;
  std::string_view button;  // the page button's caption
  std::string_view window;  // the page's class name
  // Charts on the page: none, one, or a channel pair that joint tuning keeps alike.
  int charts = 0;
  // The owners of the single values the page shows.
  Owner shows[2] = {};
};

// One equaliser channel of a page: its name prefix and where its bands live.
struct EqChannel {
  std::string_view name;  // "front-left", "mic", "movie.centre", ...
  int page;
  std::string_view channel;  // "左声道", "话筒", ...
  EqGroup group;
  // Sub-index of the channel's high- and low-pass; -1 where its page shows its filters as
  // single values (the microphone).
  int filterSub = -1;
};

// Every page, in page-number order.
std::span<const PageInfo> Pages();
// nullptr for a number that is no page.
const PageInfo* FindPage(int number);
const PageInfo& PageOf(const EqChannel& channel);
// The first page of a mode: the one a mode switch shows.
int FirstPageOf(Mode mode);

// Every equaliser channel of both modes: singing front left/right, centre, surround left/right,
// subwoofer, microphone; movie front left/right, centre, surround left/right, subwoofer.
std::span<const EqChannel> EqChannels();
const EqChannel* FindEqChannel(std::string_view name);

// The pages that show an address, in page order; none for an address that no page shows.
std::vector<int> PagesShowing(int number, int sub);

}  // namespace params
