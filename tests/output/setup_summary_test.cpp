// The run set-up head of "input.std" and "output.std", the command table of "hyd.out"
// and the channel dimensions of "chan.deg".
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../support/small_store.hpp"
#include "../support/text_lines.hpp"
#include "io/file_table.hpp"
#include "output/daily_outputs.hpp"
#include "output/run_summaries.hpp"
#include "output/title_block.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

using zelm::testing::lines_of;

// Checks the text written before and around a simulation: the title block, the summary of chosen
// options, the command table and the channel dimensions. Each test takes a store from setup_store,
// opens the in-memory outputs it wants to inspect, sets options, and compares what the writers
// leave there. write_run_setup_summary is the common entry point; it also writes the headings of
// the command table and of the initial channel block, so it has to run before the functions that
// add their rows.
std::unique_ptr<State> setup_store() {
  ModelDimensions d = testing::unit_dimensions();
  d.hydrograph_count = 8;
  d.reach_count = 3;
  auto s = testing::allocated_store(d);
  s->program_id = "ZELM test build";
  // The title is one string of 240 characters holding three lines of 80, so the texts go in at
  // offsets 0, 80 and 160.
  std::string title(240, ' ');
  title.replace(0, 5, "Basin");
  title.replace(80, 6, "second");
  title.replace(160, 5, "third");
  s->run_title = title;
  s->run_years = 3;
  s->wshd_area_km2 = 1234.5678f;
  for (int k = 1; k <= 9; ++k) {
    // The stream order is reversed and the seeds are stored to match: label k looks up stream 10 -
    // k and finds 1000 x k. The listing therefore rises from 1000 to 9000 only if the seeds are
    // read through this table; read directly, they would fall.
    s->wgn_stream_perm(k) = 10 - k;
    s->hru_rand_seeds(10 - k, 1) = 1000 * k;
  }
  s->run_precip_source = 1;
  s->run_tmp_source = 2;
  return s;
}

TEST(TitleBlock, DateFieldsAreBlankPadded) {
  auto s = setup_store();
  TextOutput& out = s->files.open_memory_output(FileRole::output_std, 0, "output.std");
  // The elements used are year, month, day, then hour, minute and second in positions 5 to 7.
  // Positions 4 and 8 do not appear in the printed line. Single digits show the blank padding, as
  // in " 3/ 5/".
  const int when[8] = {2026, 3, 5, 0, 14, 7, 9, 0};
  for (int k = 1; k <= 8; ++k) s->run_start_date_time(k) = when[k - 1];
  write_title_block(*s, out);
  const auto lines = lines_of(out.text());
  // The block is a "1", the program and date line, a blank line and three title lines. Other tests
  // in this file rely on this count of six.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[1], "    ZELM test build" + std::string(85, ' ') + " 3/ 5/2026     14: 7: 9");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "    Basin" + std::string(75, ' '));
  EXPECT_EQ(lines[5], "    third" + std::string(75, ' '));
}

// The head of "input.std" after the title block and its run length lines.
std::vector<std::string> input_std_head(State& s) {
  TextOutput& out = s.files.open_memory_output(FileRole::input_std, 0, "input.std");
  write_run_setup_summary(s);
  auto lines = lines_of(out.text());
  // Drops the six lines of the title block, so index 0 is the number of years. The output must
  // hold at least six lines for this range to be valid.
  lines.erase(lines.begin(), lines.begin() + 6);
  return lines;
}

TEST(RunSetupSummary, InputStdHeadLineByLine) {
  auto s = setup_store();
  s->run_random_cycles = 7;
  s->bsn_pet_method = 1;
  // Option 1 combines daily rain, Green & Ampt runoff and daily routing, which accounts for three
  // of the expected lines. The routing method is left unset and gives the Variable Storage line.
  s->bsn_rain_runoff_route_option = 1;
  s->bsn_ch_degradation = 1;
  s->bsn_sub_wq_loads = 1;
  s->bsn_instream_wq_method = 1;
  s->bsn_crack_flow = 1;
  // Nine blanks, whatever the name suggests, so that the text after them starts in column 10.
  const std::string t10(9, ' ');
  const std::vector<std::string> expected = {
      t10 + "Number of years in run:    3",
      t10 + "Area of watershed:     1234.568 km2",
      t10 + "Random number generator cycles:    7",
      "",
      t10 + "Initial random number seed: wet/dry day prob             1000",
      t10 + "Initial random number seed: radiation                    2000",
      t10 + "Initial random number seed: precipitation                3000",
      t10 + "Initial random number seed: 0.5 hr rainfall              4000",
      t10 + "Initial random number seed: wind speed                   5000",
      t10 + "Initial random number seed: irrigation                   6000",
      t10 + "Initial random number seed: relative humidity            7000",
      t10 + "Initial random number seed: max temperature              8000",
      t10 + "Initial random number seed: min temperature              9000",
      "",
      t10 + "Precipitation data used in run:",
      "          Multiple gages read for watershed",
      "             Daily rainfall data used",
      "",
      t10 + "Temperature data used in run:",
      "          Multiple gages simulated for watershed",
      "",
      t10 + "PET method used: Penman-Monteith",
      "",
      t10 + "Rainfall/Runoff/Routing Option:",
      "          Daily rainfall data",
      "          Runoff estimated with Green & Ampt method",
      "          Daily stream routing",
      "           Variable Storage routing method",
      "           Channel dimensions change due to deposition/degradation",
      "           Subbasin algae/CBOD loadings modeled",
      "           In-stream nutrient transformations modeled using QUAL2E equations",
      "",
      t10 + "Crack flow modeled",
  };
  EXPECT_EQ(input_std_head(*s), expected);
}

TEST(RunSetupSummary, ChoicesPrintTheirOwnLines) {
  struct Case {
    const char* what;
    void (*set)(State&);
    std::string line;  // a line the head must hold
    std::string absent;
  };
  const std::vector<Case> cases = {
      {"default cycles still print the seeds", [](State& s) { s.run_random_cycles = 0; },
       "         Random number generator cycles: 0, use default numbers", ""},
      {"sub-daily rain every 60 min",
       [](State& s) {
         s.bsn_rain_runoff_route_option = 2;
         s.run_step_minutes = 60;
       },
       "             Subdaily rainfall data used, summarized every 60min", "Daily rainfall data used"},
      {"a step too long for its field",
       [](State& s) {
         s.bsn_rain_runoff_route_option = 3;
         // The interval has two characters. 60 fits, but 120 needs three, so asterisks are printed
         // in its place.
         s.run_step_minutes = 120;
       },
       "             Subdaily rainfall data used, summarized every **min", ""},
      {"PET read in", [](State& s) { s.bsn_pet_method = 3; }, "         PET method used: read in values", ""},
      {"PET method without a text", [](State& s) { s.bsn_pet_method = 4; }, "", "PET method used"},
      {"hourly routing", [](State& s) { s.bsn_rain_runoff_route_option = 3; }, "          Hourly stream routing",
       "Daily stream routing"},
      {"in-stream method 2 prints no line", [](State& s) { s.bsn_instream_wq_method = 2; }, "",
       "In-stream nutrient"},
      {"Muskingum", [](State& s) { s.bsn_ch_routing_method = 1; }, "           Muskingum routing method", ""},
      {"generated rain", [](State& s) { s.run_precip_source = 2; },
       "          Multiple gages simulated for watershed", "Multiple gages read"},
  };
  for (const Case& c : cases) {
    auto s = setup_store();
    c.set(*s);
    const auto lines = input_std_head(*s);
    // An empty line or absent text means the case makes no such check. The expected line has to
    // match as a whole, indentation included, while the absent text is searched for anywhere in a
    // line.
    if (!c.line.empty()) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.what;
    }
    for (const auto& l : lines)
      if (!c.absent.empty()) {
        // The search is case-sensitive, so "Subdaily rainfall data used" does not count as a hit
        // for "Daily rainfall data used".
        EXPECT_EQ(l.find(c.absent), std::string::npos) << c.what << ": " << l;
      }
    // Years, area, cycles and a blank line take indexes 0 to 3 and the nine seeds 4 to 12. The
    // last seed staying at 12 shows that no option adds or removes a line above it, even with
    // default cycles.
    EXPECT_EQ(lines[12], "         Initial random number seed: min temperature              9000") << c.what;
  }
}

TEST(RunSetupSummary, OutputStdGetsTheTitleAndRunLength) {
  for (int variant : {0, 1}) {
    auto s = setup_store();
    s->run_variant = variant;
    TextOutput& first = s->files.open_memory_output(FileRole::output_std, 0, "output.std");
    TextOutput& second = s->files.open_memory_output(FileRole::output2_std, 0, "output2.std");
    write_run_setup_summary(*s);
    const auto lines = lines_of(first.text());
    // Six title lines plus the number of years and the area; the option lines go to "input.std"
    // and not here.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[7], "         Area of watershed:     1234.568 km2");
    // Variant 1 repeats the same text on the second file; otherwise that file stays empty.
    EXPECT_EQ(second.text(), variant == 1 ? first.text() : "");
  }
}

TEST(CommandTable, ColumnLineAndOneRowPerCommandWithASlotInCommandOrder) {
  auto s = setup_store();
  TextOutput& out = s->files.open_memory_output(FileRole::hyd_out, 0, "hyd.out");
  // Writes the column line to "hyd.out"; the rows follow from write_command_table_rows once the
  // commands are filled in.
  write_run_setup_summary(*s);
  // Three subbasins, two routes, a save command and the end of the list.
  const int rows[7][5] = {{1, 1, 1, 0, 0}, {1, 2, 2, 0, 0}, {1, 3, 3, 0, 0}, {2, 4, 1, 1, 0},
                          {2, 5, 2, 4, 0}, {9, 0, 5, 1, 0}, {0, 0, 0, 0, 0}};
  for (int m = 1; m <= 7; ++m) {
    s->icode(m) = rows[m - 1][0];
    s->ic(m) = rows[m - 1][1];
    s->inum1(m) = rows[m - 1][2];
    s->inum2(m) = rows[m - 1][3];
    s->inum3(m) = rows[m - 1][4];
  }
  s->hyd_gis_code(2) = 20002;
  s->hyd_monthly_file_stem(4) = "pointm";
  // Total k of slot 5 is 1.5 x k, so the eight columns rise from 1.5 to 12.0 and a swapped pair
  // would show.
  for (int k = 1; k <= 8; ++k) s->hyd_run_totals(k, 5) = 1.5f * static_cast<float>(k);
  write_command_table_rows(*s);
  const auto lines = lines_of(out.text());
  // One column line and five rows. The save command has slot 0 and the last entry ends the list,
  // so neither gets a row.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0],
            "  icode   ic inum1 inum2 inum3   subed  recmonps reccnstps  flow(m^3)   sed(t)      orgn(kg)    "
            "orgp(kg)    nitrate(kg) sol.p(kg)   sol.pst(mg) sor.pst(mg)");
  EXPECT_EQ(lines[2], "       1        2        2        0        0    20002 " + std::string(22, ' ') +
                          "  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00"
                          "  0.0000E+00");
  // The first six numbers and a blank take 54 characters, the name area 22 more, and the eight
  // totals begin at offset 76, each 12 wide.
  EXPECT_EQ(lines[4].substr(54, 22), "pointm                ");  // the 10-character name as stored
  EXPECT_EQ(lines[5].substr(0, 18), "       2        5 ");
  EXPECT_EQ(lines[5].substr(76), "  0.1500E+01  0.3000E+01  0.4500E+01  0.6000E+01  0.7500E+01  0.9000E+01  "
                                  "0.1050E+02  0.1200E+02");
}

TEST(ChannelDimensions, InitialBlockAndYearEndBlocks) {
  auto s = setup_store();
  TextOutput& out = s->files.open_memory_output(FileRole::chan_deg, 0, "chan.deg");
  // Two of the three reaches the store has room for are in use, so two rows are expected in each
  // block.
  s->reach_total = 2;
  s->rch_depth_m(1) = 1.25f;
  // Width and slope are set for reach 1 through the second index. Reach 2 gets a depth and nothing
  // else, so its other columns print as 0.0000.
  s->rch_width_m(2, 1) = 12.5f;
  s->rch_slope(2, 1) = 0.0042f;
  s->rch_depth_m(2) = 2.0f;
  write_run_setup_summary(*s);
  // The initial block takes two calls, the heading from the set-up summary and the rows from here.
  // The year-end writer below produces both by itself, with the calendar year in its heading.
  write_channel_dimension_lines(*s);
  s->calendar_year = 2004;
  write_channel_dimensions_year_end(*s);
  EXPECT_EQ(out.text(),
            "\n Initial Dimen Channel Dimensions \n Reach    Depth (m)  Width (m)  Slope (m/m)\n"
            "   1      1.2500     12.5000      0.0042\n   2      2.0000      0.0000      0.0000\n"
            "\n Year End 2004 Channel Dimensions \n Reach    Depth (m)  Width (m)  Slope (m/m)\n"
            "   1      1.2500     12.5000      0.0042\n   2      2.0000      0.0000      0.0000\n");
}

}  // namespace
}  // namespace zelm
