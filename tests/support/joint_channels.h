#pragma once
// The two channels of a joint-tuned page as a full-state block holds them: after joint tuning
// copied the left channel, no byte of the right one may differ from its partner.
#include <gtest/gtest.h>

#include <vector>

#include "link/full_state.h"
#include "pages/page_spec.h"
#include "params/page_registry.h"

namespace testsupport {

// The pages whose two channels joint tuning keeps alike.
inline std::vector<int> JointPages() {
  std::vector<int> out;
  for (const params::PageInfo& page : params::Pages()) {
    if (page.charts == 2) out.push_back(page.number);
  }
  return out;
}

// An address of the left channel and its partner on the right.
struct ChannelPair {
  int left, leftSub, right, rightSub;
};

// The filter corners and every band's frequency, gain and Q of a two-channel page.
inline std::vector<ChannelPair> ChannelPairs(const pages::PageSpec& spec) {
  const pages::Channel& l = spec.channels[0];
  const pages::Channel& r = spec.channels[1];
  std::vector<ChannelPair> pairs{{l.hpParam, l.filterSub, r.hpParam, r.filterSub},
                                 {l.lpParam, l.filterSub, r.lpParam, r.filterSub}};
  for (int k = 0; k < spec.bands; ++k) {
    pairs.push_back({l.freqParam, k, r.freqParam, k});
    pairs.push_back({l.gainParam, k, r.gainParam, k});
    pairs.push_back({l.qParam, k, r.qParam, k});
  }
  return pairs;
}

// Names every pair whose bytes differ; true when none does.
inline bool ChannelsEqual(const devlink::FullStateBlock& block, const pages::PageSpec& spec) {
  int differing = 0;
  for (const ChannelPair& p : ChannelPairs(spec)) {
    const devlink::BlockField* left = devlink::FindBlockField(p.left, p.leftSub);
    const devlink::BlockField* right = devlink::FindBlockField(p.right, p.rightSub);
    if (!left || !right) {
      ADD_FAILURE() << p.left << "/" << p.leftSub << " has no place in the block";
      return false;
    }
    if (block[left->offset] != block[right->offset]) {
      ++differing;
      ADD_FAILURE() << p.left << "/" << p.leftSub << " holds " << int{block[left->offset]} << ", "
                    << p.right << "/" << p.rightSub << " holds " << int{block[right->offset]};
    }
  }
  return differing == 0;
}

}  // namespace testsupport
