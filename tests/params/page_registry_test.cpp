#include "params/page_registry.h"

#include <gtest/gtest.h>

namespace params {
namespace {

TEST(PageRegistry, PagesShowingFollowTheOwnersAndTheChannels) {
  struct Case {
    int number;
    int sub = 0;
    std::vector<int> pages = {};
  } const cases[] = {
      // A level of both modes, and the selectors only the singing front page has.
      {.number = 2, .pages = {kPageFrontLeftRight, kPageMovieFrontLeftRight}},
      {.number = 16, .pages = {kPageSurround, kPageMovieSurround}},
      {.number = 18, .pages = {kPageFrontLeftRight}},
      {.number = 20, .pages = {kPageMicrophone}},
      {.number = 159, .pages = {kPageEffect}},
      {.number = 31, .pages = {kPageFunction}},
      // Bands by group, filter corners by channel in their own mode.
      {.number = 98, .sub = 5, .pages = {kPageMovieFrontLeftRight}},
      {.number = 125, .sub = 7, .pages = {kPageMicrophone}},
      {.number = 138, .sub = 3, .pages = {kPageSurround}},
      {.number = 137, .sub = 5, .pages = {kPageMovieSubwoofer}},
      {.number = 139, .sub = 2, .pages = {kPageCentre}},
      // The bars, the menu, the spare groups, unused numbers and addresses that do not exist.
      {.number = 1},
      {.number = 30},
      {.number = 140},
      {.number = 115, .sub = 3},
      {.number = 126},
      {.number = 21},
      {.number = 116, .sub = 8},
      {.number = 50},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PagesShowing(c.number, c.sub), c.pages) << c.number << "/" << c.sub;
}

TEST(PageRegistry, ModesAndChannels) {
  EXPECT_EQ(FirstPageOf(Mode::kSinging), kPageMicrophone);
  EXPECT_EQ(FirstPageOf(Mode::kMovie), kPageFunction);
  EXPECT_EQ(FindPage(kPageCount), nullptr);
  EXPECT_EQ(FindPage(-1), nullptr);
  for (const EqChannel& c : EqChannels()) {
    // Every band of a channel is shown on its page alone.
    EXPECT_EQ(PagesShowing(c.group.gain, 0), std::vector<int>{c.page}) << c.name;
    EXPECT_NE(PageOf(c).charts, 0) << c.name;
  }
}

}  // namespace
}  // namespace params
