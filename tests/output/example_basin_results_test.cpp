// The result records of the example basin: as many as its calendar gives for each print
// code, each file's records of one length.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "../support/test_directory.hpp"
#include "run/main_program.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

namespace fs = std::filesystem;

bool hru_record(const std::string& l) {
  if (l.size() < 44) return false;
  for (std::size_t k = 10; k < 19; ++k)
    if (!std::isdigit(static_cast<unsigned char>(l[k]))) return false;
  return true;
}

// Records of a file and the lengths they come in.
struct Records {
  int count = 0;
  std::map<std::size_t, int> lengths;
};
Records records(const fs::path& file, bool (*is_record)(const std::string&)) {
  Records r;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);)
    if (is_record(l)) {
      ++r.count;
      ++r.lengths[l.size()];
    }
  return r;
}

TEST(ExampleBasinResults, RecordCountsFollowTheCalendarAndThePrintCode) {
  // 2001 to 2003 with the first year a warm-up year: 730 printed days, 24 months, 2 years.
  // Three subbasins (and reaches), seven HRUs.
  struct Case {
    int print_code;
    int hru, sub, rch, rsv;
  };
  // The reservoir operates from the first month and has no average-annual record.
  for (const Case& c : {Case{0, 7 * 27, 3 * 27, 3 * 27, 26}, {1, 7 * 730, 3 * 730, 3 * 730, 730},
                        {2, 7 * 3, 3 * 3, 3 * 3, 2}}) {
    SCOPED_TRACE("print code " + std::to_string(c.print_code));
    testing::TestDirectory dir("example_results_" + std::to_string(c.print_code));
    fs::copy(fs::path(ZELM_SOURCE_DIR) / "examples" / "basin", dir.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    {
      std::ifstream in(dir.path() / "file.cio");
      std::string text, l;
      for (int n = 1; std::getline(in, l); ++n) {
        if (n == 59) l = "               " + std::to_string(c.print_code) + "    | print frequency";
        text += l + "\n";
      }
      std::ofstream(dir.path() / "file.cio") << text;
    }
    auto s = std::make_unique<State>();
    s->files.capture_console();
    ASSERT_EQ(run_program(*s), 0);
    const Records hru = records(dir.path() / "output.hru", hru_record);
    const Records sub = records(dir.path() / "output.sub", [](const std::string& l) { return l.rfind("BIGSUB", 0) == 0; });
    const Records rch = records(dir.path() / "output.rch", [](const std::string& l) { return l.rfind("REACH ", 0) == 0; });
    const Records rsv = records(dir.path() / "output.rsv", [](const std::string& l) { return l.rfind("RES   ", 0) == 0; });
    EXPECT_EQ(hru.count, c.hru);
    EXPECT_EQ(sub.count, c.sub);
    EXPECT_EQ(rch.count, c.rch);
    EXPECT_EQ(rsv.count, c.rsv);
    for (const Records* r : {&hru, &sub, &rch, &rsv}) EXPECT_LE(r->lengths.size(), 1u) << "records of different lengths";
  }
}

}  // namespace
}  // namespace zelm
