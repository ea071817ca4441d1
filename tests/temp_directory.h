// A fresh directory for a test to work in, made current for its duration, with a test host
// attached (the file services hear the host between buffers); the harness's file helpers with it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "host/test/test_host.h"
#include "services/files.h"
#include "services/platform.h"
#include "services/program.h"
#include "tests/harness.h"

namespace testing_support {

class InTemporaryDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zovavere-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
    services::AttachPlatform(host_);
  }
  void TearDown() override {
    services::CloseAllFiles();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }

 private:
  host::TestHost host_;
  std::filesystem::path directory_;
  std::filesystem::path previous_;
};

}  // namespace testing_support
