#pragma once
// A GoogleTest suite that shares one PipeWireRoom among its tests: started once, and each test
// fails (never skips) when it did not come up.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/pipewire_room.h"

namespace testsupport {

class PipeWireSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/veltrano-pipewire-XXXXXX";
    folder_ = ::mkdtemp(pattern);
    room_ = std::make_unique<PipeWireRoom>(folder_);
    started_ = room_->Start(&error_);
  }
  static void TearDownTestSuite() {
    room_.reset();
    std::filesystem::remove_all(folder_);
  }
  void SetUp() override { ASSERT_TRUE(started_) << error_; }

  static inline std::filesystem::path folder_;
  static inline std::unique_ptr<PipeWireRoom> room_;
  static inline bool started_ = false;
  static inline std::string error_;
};

}  // namespace testsupport
