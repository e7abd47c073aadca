#pragma once
// A directory of the running test's own, the current directory while the object lives, so
// that the files a reader opens or creates by their bare names stay in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace zelm::testing {

class TestDirectory {
 public:
  explicit TestDirectory(const std::string& tag)
      : home_(std::filesystem::current_path()),
        path_(std::filesystem::temp_directory_path() /
              ("zelm_" + tag + "_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~TestDirectory() {
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(path_);
  }
  TestDirectory(const TestDirectory&) = delete;
  TestDirectory& operator=(const TestDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path home_, path_;
};

}  // namespace zelm::testing
