// The urban stormwater structure files of a subbasin and their set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "../land/land_fixture.hpp"
#include "../support/reading.hpp"
#include "../support/test_directory.hpp"
#include "input/subbasin_readers.hpp"
#include "input/urban_structures.hpp"
#include "io/file_name.hpp"
#include "io/file_table.hpp"

namespace zelm {
namespace {

using testing::land_store;
using testing::LandShape;

void write_file(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

std::unique_ptr<State> structure_store() {
  auto s = land_store(LandShape{.subbasins = 2, .steps = 24});
  s->current_subbasin = 1;
  s->calendar_year = 2001;
  s->run_step_minutes = 60;
  s->bsn_rain_runoff_route_option = 3;
  return s;
}

// A detention-pond file of `stages` stages; row r holds `row_values[r - 17]`.
std::string detention_file(int stages, const std::string& rows) {
  return "detention pond\n1 | switch\n6 | month\n2002 | year\n0.2 | evap\n1 | outlets\n" + std::to_string(stages) +
         " | stages\n1.5 | shape\n4.0 | spillway\n0 | rating\n1\n0\n0\n0\n0\n0\n" + rows;
}

const std::string three_stage_rows =
    "1 2 1\n0 0 1\n2.0 2.0 2.0\n0.5 0.5 0.5\n0.1 0.2 0.3\n0.0 0.3 0.6\n0.5 1.0 2.0\n0.9 0.8 0.7\n9 9 9\n1 2 3\n";

TEST(UrbanStructureFiles, ThreeStagesFillThreeSlotsAndAShortRowContinues) {
  testing::TestDirectory dir("urban_dp");
  auto s = structure_store();
  write_file("pond.dp", detention_file(3, three_stage_rows));
  s->bmp_dp_file = FileName("pond.dp");
  read_urban_structure_files(*s);
  EXPECT_EQ(s->bmp_dp_switch(1), 1);
  EXPECT_EQ(s->bmp_dp_start_year(1), 2002);
  EXPECT_EQ(s->bmp_dp_stage_count(1), 3);
  EXPECT_EQ(s->bmp_dp_stage_type(1, 2), 2);
  EXPECT_FLOAT_EQ(s->bmp_dp_stage_coef(1, 3), 0.7f);
  EXPECT_FLOAT_EQ(s->bmp_dp_stage_coef(1, 4), 1.0f);  // slots beyond the count keep their start value
  EXPECT_FLOAT_EQ(s->bmp_dp_stage_design_rain(1, 3), 3.0f);
  EXPECT_EQ(s->bmp_dp_stage_type(1, 4), 0);

  // The type row split over two lines shifts every later row by one line.
  auto t = structure_store();
  write_file("pond.dp", detention_file(3, "1 2\n1\n0 0 1\n2.0 2.0 2.0\n0.5 0.5 0.5\n0.1 0.2 0.3\n0.0 0.3 0.6\n"
                                           "0.5 1.0 2.0\n0.9 0.8 0.7\n9 9 9\n1 2 3\n"));
  t->bmp_dp_file = FileName("pond.dp");
  read_urban_structure_files(*t);
  EXPECT_EQ(t->bmp_dp_stage_type(1, 3), 1);
  EXPECT_FLOAT_EQ(t->bmp_dp_stage_design_rain(1, 1), 1.0f);
}

// The structure files never stop a run: an unreadable value, a real on an integer line
// included, reads as 0 in a single value and in a row alike, and the lines after it are read.
TEST(UrbanStructureFiles, UnreadableValuesReadAsZeroAndReadingGoesOn) {
  testing::TestDirectory dir("urban_unreadable");
  auto s = structure_store();
  write_file("pond.dp", "detention pond\n1 | switch\nn/a | month\n2002 | year\n0.2 | evap\n2.0 | outlets\n"
                        "3 | stages\n1.5 | shape\n4.0 | spillway\n0 | rating\n1\n0\n0\n0\n0\n0\n"
                        "1 x 1\n0 0 1\n2.0 2.0 2.0\n0.5 0.5 0.5\n0.1 0.2 0.3\n0.0 0.3 0.6\n0.5 - 2.0\n0.9 0.8 0.7\n"
                        "9 9 9\n1 2 3\n");
  write_file("pond.wp", "wet pond\n1 | switch\n");
  s->bmp_dp_file = FileName("pond.dp");
  s->bmp_wp_file = FileName("pond.wp");
  read_urban_structure_files(*s);
  EXPECT_EQ(s->bmp_dp_switch(1), 1);
  EXPECT_EQ(s->bmp_dp_start_month(1), 0);
  EXPECT_EQ(s->bmp_dp_start_year(1), 2002);
  EXPECT_EQ(s->bmp_dp_outlet_count(1), 0);
  EXPECT_EQ(s->bmp_dp_stage_count(1), 3);
  EXPECT_EQ(s->bmp_dp_stage_type(1, 1), 1);
  EXPECT_EQ(s->bmp_dp_stage_type(1, 2), 0);
  EXPECT_EQ(s->bmp_dp_stage_type(1, 3), 1);
  EXPECT_EQ(s->bmp_dp_stage_design_flow(1, 2), 0.0f);
  EXPECT_FLOAT_EQ(s->bmp_dp_stage_design_flow(1, 3), 2.0f);
  EXPECT_FLOAT_EQ(s->bmp_dp_stage_design_rain(1, 3), 3.0f);
  EXPECT_EQ(s->bmp_wp_switch(1), 1);  // the next file is read
}

TEST(UrbanStructureFiles, ACountOfZeroStillConsumesItsRowLines) {
  testing::TestDirectory dir("urban_zero");
  auto s = structure_store();
  // Ten row lines that hold no number are passed over, and the wet pond file is read after.
  std::string rows;
  for (int k = 0; k < 10; ++k) rows += "no stages\n";
  write_file("pond.dp", detention_file(0, rows));
  write_file("pond.wp", "wet pond\n1 | switch\n");
  s->bmp_dp_file = FileName("pond.dp");
  s->bmp_wp_file = FileName("pond.wp");
  read_urban_structure_files(*s);
  EXPECT_EQ(s->bmp_dp_stage_count(1), 0);
  EXPECT_EQ(s->bmp_wp_switch(1), 1);
}

// The files are read while the watershed configuration reads the subbasin, before any day of
// the run has set the day counter.
TEST(UrbanStructureFiles, TheFilesAndTheirSetUpFillTheRowOfTheSubbasinBeingRead) {
  testing::TestDirectory dir("urban_second");
  auto s = structure_store();
  s->current_subbasin = 2;
  s->day_loop_index = 0;
  write_file("pond.wp", "wet pond\n1 | switch\n");
  s->bmp_wp_file = FileName("pond.wp");
  read_urban_structure_files(*s);
  setup_urban_bmps(*s);
  EXPECT_EQ(s->bmp_wp_switch(2), 1);
  EXPECT_EQ(s->bmp_wp_switch(1), 0);
  EXPECT_EQ(s->bmp_wp_flag(2), 1);
  EXPECT_EQ(s->bmp_wp_flag(1), 0);
}

TEST(UrbanStructureFiles, TheCodeLine) {
  const struct {
    const char* line;
    int count;
    const char* first;
    const char* second;
  } cases[] = {{"ABCD EFGH", 2, "ABCD", "EFGH"},
               {"ABCD,EFGH", 2, "ABCD", "EFGH"},
               {"     ", 0, "", ""},
               {"A", 0, "", ""},
               {"ABCDEF, UI", 2, "ABCD", "UI"}};
  for (const auto& c : cases) {
    testing::TestDirectory dir("urban_codes");
    auto s = structure_store();
    write_file("basins.ri", std::string("retention irrigation\n0 | basins\n") + c.line + "\n");
    s->bmp_ri_file = FileName("basins.ri");
    read_urban_structure_files(*s);
    EXPECT_EQ(s->bmp_ri_excluded_count(1), c.count) << c.line;
    if (c.count > 0) {
      EXPECT_EQ(s->bmp_ri_excluded_codes(1, 1), c.first) << c.line;
      EXPECT_EQ(s->bmp_ri_excluded_codes(1, 2), c.second) << c.line;
    }
  }
}

TEST(UrbanStructureFiles, AnEarlyEndStopsTheSubbasinsFilesAndMonthsReadAsReals) {
  testing::TestDirectory dir("urban_end");
  auto s = structure_store();
  write_file("basins.ri", "retention irrigation\n2 | basins\nRESI\n");
  write_file("basins.sf", "sed-fil\n1 | basins\n");
  s->bmp_ri_file = FileName("basins.ri");
  s->bmp_sf_file = FileName("basins.sf");
  read_urban_structure_files(*s);
  EXPECT_EQ(s->bmp_ri_count(1), 2);
  EXPECT_EQ(s->bmp_ri_drain_frac(1, 1), 0.0f);
  EXPECT_EQ(s->bmp_sf_count(1), 0);  // not read

  auto t = structure_store();
  write_file("basins.ri", "retention irrigation\n2 | basins\n\nrows\n0.2 0.3\n1 1\n3.0 4.5\n2001 2002\n");
  t->bmp_ri_file = FileName("basins.ri");
  read_urban_structure_files(*t);
  EXPECT_FLOAT_EQ(t->bmp_ri_start_month(1, 1), 3.0f);
  EXPECT_FLOAT_EQ(t->bmp_ri_start_month(1, 2), 4.5f);
  EXPECT_FLOAT_EQ(t->bmp_ri_drain_frac(1, 2), 0.3f);
}

TEST(UrbanStructureFiles, TablesBeyondTheirSlotsAndMissingFilesAreInputErrors) {
  testing::TestDirectory dir("urban_errors");
  auto s = structure_store();
  write_file("basins.sf", "sed-fil\n11 | basins\n");
  s->bmp_sf_file = FileName("basins.sf");
  auto e = testing::input_error_of([&] { read_urban_structure_files(*s); });
  EXPECT_EQ(e.file(), "basins.sf");
  EXPECT_EQ(e.line(), 2);

  auto t = structure_store();
  write_file("pond.dp", detention_file(11, ""));
  t->bmp_dp_file = FileName("pond.dp");
  e = testing::input_error_of([&] { read_urban_structure_files(*t); });
  EXPECT_EQ(e.line(), 7);

  auto u = structure_store();
  u->bmp_wp_file = FileName("absent.wp");
  e = testing::input_error_of([&] { read_urban_structure_files(*u); });
  EXPECT_NE(e.line(), -1);
  EXPECT_NE(e.message().find("does not exist"), std::string::npos);
}

// Subbasin 1 with 10 ha of treated urban land, 4 ha of it impervious.
std::unique_ptr<State> setup_store() {
  auto s = structure_store();
  s->sub_bmp_urban_area_ha(1) = 10.0f;
  s->sub_bmp_imperv_area_ha(1) = 4.0f;
  s->sub_area_km2(1) = 2.0f;
  s->files.open_memory_output(FileRole::bmp_ri_out, 0, "bmp-ri.out");
  s->files.open_memory_output(FileRole::bmp_sedfil_out, 0, "bmp-sedfil.out");
  s->files.open_memory_output(FileRole::input_std, 0, "input.std");
  return s;
}

TEST(UrbanStormwaterSetup, FractionsAboveOneAreRescaledKindByKind) {
  auto s = setup_store();
  s->bmp_sf_count(1) = 2;
  s->bmp_sf_drain_frac(1, 1) = s->bmp_sf_drain_frac(1, 2) = 0.6f;
  s->bmp_ri_count(1) = 2;
  s->bmp_ri_drain_frac(1, 1) = 0.1f;
  s->bmp_ri_drain_frac(1, 2) = 0.3f;
  setup_urban_bmps(*s);
  EXPECT_FLOAT_EQ(s->bmp_sf_drain_frac(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(s->bmp_sf_drain_frac(1, 2), 0.5f);
  // The other kind's 0.4 is a sound share of the runoff: it stays.
  EXPECT_FLOAT_EQ(s->bmp_ri_drain_frac(1, 2), 0.3f);
  EXPECT_NE(s->files.console().text().find("Urban BMP Warning!!"), std::string::npos);
  EXPECT_NE(s->files.console().text().find(" were automatically reassigned"), std::string::npos);
}

TEST(UrbanStormwaterSetup, RetentionIrrigationBasins) {
  auto s = setup_store();
  s->bmp_ri_count(1) = 2;
  s->bmp_ri_drain_frac(1, 1) = 0.0f;  // no fraction: no defaults, no block
  s->bmp_ri_drain_frac(1, 2) = 0.5f;
  s->bmp_ri_start_year(1, 2) = 500.0f;
  s->bmp_ri_start_month(1, 2) = 13.0f;
  setup_urban_bmps(*s);
  EXPECT_EQ(s->bmp_ri_drawdown_hr(1, 1), 0.0f);
  // Sized: 60 h drawdown, pumped empty in 48 hourly steps.
  EXPECT_FLOAT_EQ(s->bmp_ri_drawdown_hr(1, 2), 60.0f);
  EXPECT_NEAR(s->bmp_ri_pump_m3(1, 2), s->bmp_ri_capacity_m3(1, 2) / 48.0f, 1e-3f);
  const float wqv = (1.8f * 0.4f + 0.6f) / 12.0f * 10.0f * 0.5f * 107639.1f * 0.028317f;
  EXPECT_NEAR(s->bmp_ri_capacity_m3(1, 2), wqv, 1e-2f);
  EXPECT_FLOAT_EQ(s->bmp_ri_start_year(1, 2), 2001.0f);
  EXPECT_FLOAT_EQ(s->bmp_ri_start_month(1, 2), 1.0f);
  const std::string& out = s->files.find_output(FileRole::bmp_ri_out)->text();
  EXPECT_EQ(out.find("RI #:    1"), std::string::npos);
  EXPECT_NE(out.find("Subbasin #:    1\n" + std::string(46, ' ') + "\n     RI #:    2\n"), std::string::npos);
  EXPECT_NE(out.find("   Total volume =" + std::string() ), std::string::npos);
  EXPECT_NE(out.find("  Drawdown time =      60.0 hr\n"), std::string::npos);

  // A drawdown of 12 h or less still pumps, over one step.
  auto t = setup_store();
  t->bmp_ri_count(1) = 1;
  t->bmp_ri_drain_frac(1, 1) = 0.5f;
  t->bmp_ri_geometry_flag(1, 1) = 1.0f;
  t->bmp_ri_area_m2(1, 1) = 100.0f;
  t->bmp_ri_capacity_m3(1, 1) = 300.0f;
  t->bmp_ri_drawdown_hr(1, 1) = 10.0f;
  t->bmp_ri_start_year(1, 1) = 1999.0f;
  setup_urban_bmps(*t);
  EXPECT_FLOAT_EQ(t->bmp_ri_pump_m3(1, 1), 300.0f);
  EXPECT_FLOAT_EQ(t->bmp_ri_depth_m(1, 1), 3.0f);
  EXPECT_FLOAT_EQ(t->bmp_ri_start_year(1, 1), 1999.0f);
}

TEST(UrbanStormwaterSetup, SedimentationFiltrationBasins) {
  auto s = setup_store();
  s->bmp_sf_count(1) = 3;
  for (int j = 1; j <= 3; ++j) s->bmp_sf_drain_frac(1, j) = 0.3f;
  s->bmp_sf_type(1, 1) = 1;  // sized full basin
  s->bmp_sf_type(1, 2) = 4;  // sized: stays 4, a pond only
  s->bmp_sf_type(1, 3) = 4;  // given: becomes 1
  s->bmp_sf_geometry_flag(1, 3) = 1;
  setup_urban_bmps(*s);
  EXPECT_LE(s->bmp_sf_pond_pipe_mm(1, 1), 254.0f);
  EXPECT_GE(s->bmp_sf_pond_pipe_mm(1, 1), 10.0f);
  EXPECT_LE(s->bmp_sf_filter_pipe_mm(1, 1), 254.0f);
  EXPECT_FLOAT_EQ(s->bmp_sf_filter_depth_mm(1, 1), 420.0f);
  EXPECT_FLOAT_EQ(s->bmp_sf_max_ponding_mm(1, 1), 1200.0f);
  EXPECT_EQ(s->bmp_sf_orifice_flag(1, 1), 0);
  EXPECT_EQ(s->bmp_sf_type(1, 2), 4);
  EXPECT_GT(s->bmp_sf_pond_area_m2(1, 2), 0.0f);  // routed as a pond, so sized as one
  EXPECT_EQ(s->bmp_sf_type(1, 3), 1);
  const std::string& out = s->files.find_output(FileRole::bmp_sedfil_out)->text();
  const std::size_t second = out.find("SED-FIL #:    2");
  const std::size_t third = out.find("SED-FIL #:    3");
  ASSERT_NE(second, std::string::npos);
  const std::string block2 = out.substr(second, third - second);
  EXPECT_NE(block2.find("This SED-FIL size is automatically estimated based on WQV.\n" + std::string(11, ' ') +
                        "Sedimentation pond only selected\n"),
            std::string::npos);
  EXPECT_EQ(block2.find("Sand Filter"), std::string::npos);
  EXPECT_EQ(block2.find("Total volume"), std::string::npos);
  EXPECT_NE(out.find("           Full type sed-fil selected\nSedimentation pond\n"), std::string::npos);
}

// Without treated urban land there is no water-quality volume: a basin to be sized keeps the
// dimensions it has, but every basin still gets its defaults, pump rate, start date and block.
TEST(UrbanStormwaterSetup, WithoutTreatedUrbanLandOnlyTheSizingIsSkipped) {
  auto s = setup_store();
  s->sub_bmp_urban_area_ha(1) = 0.0f;
  s->sub_bmp_imperv_area_ha(1) = 0.0f;
  s->bmp_sf_count(1) = 1;
  s->bmp_sf_drain_frac(1, 1) = 0.5f;
  s->bmp_sf_type(1, 1) = 1;
  s->bmp_sf_porosity(1, 1) = 0.0f;
  s->bmp_ri_count(1) = 1;
  s->bmp_ri_drain_frac(1, 1) = 0.4f;
  s->bmp_ri_geometry_flag(1, 1) = 1.0f;
  s->bmp_ri_area_m2(1, 1) = 100.0f;
  s->bmp_ri_capacity_m3(1, 1) = 150.0f;
  setup_urban_bmps(*s);
  EXPECT_NE(s->files.find_output(FileRole::input_std)->text().find("not sized"), std::string::npos);
  // The sized basin: nothing to size from, so no pond or filter area, but its defaults.
  EXPECT_EQ(s->bmp_sf_pond_area_m2(1, 1), 0.0f);
  EXPECT_EQ(s->bmp_sf_filter_area_m2(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(s->bmp_sf_porosity(1, 1), 0.45f);
  EXPECT_FLOAT_EQ(s->bmp_sf_filter_ksat_mmhr(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(s->bmp_sf_filter_frac(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(s->bmp_sf_start_year(1, 1), 2001.0f);
  EXPECT_FLOAT_EQ(s->bmp_sf_pond_pipe_mm(1, 1), 10.0f);  // the smallest pond pipe
  const std::string sf = s->files.find_output(FileRole::bmp_sedfil_out)->text();
  EXPECT_NE(sf.find("SED-FIL #:    1"), std::string::npos) << sf;
  EXPECT_EQ(sf.find("automatically estimated"), std::string::npos) << sf;
  // The given basin keeps its dimensions and is pumped empty over 72 - 12 hours: 150 / 60.
  EXPECT_FLOAT_EQ(s->bmp_ri_capacity_m3(1, 1), 150.0f);
  EXPECT_FLOAT_EQ(s->bmp_ri_depth_m(1, 1), 1.5f);
  EXPECT_FLOAT_EQ(s->bmp_ri_drawdown_hr(1, 1), 72.0f);
  EXPECT_FLOAT_EQ(s->bmp_ri_pump_m3(1, 1), 2.5f);
  EXPECT_FLOAT_EQ(s->bmp_ri_start_month(1, 1), 1.0f);
  EXPECT_NE(s->files.find_output(FileRole::bmp_ri_out)->text().find("Total volume =     150.0 m^3"),
            std::string::npos);
}

TEST(UrbanStormwaterSetup, DetentionPondStagesAreSizedFromTheirDesignFlows) {
  auto s = setup_store();
  s->bmp_dp_switch(1) = 1;
  s->bmp_dp_stage_count(1) = 2;
  s->bmp_dp_outlet_count(1) = 1;
  s->bmp_dp_stage_type(1, 1) = 2;  // orifice
  s->bmp_dp_stage_type(1, 2) = 1;  // weir
  s->bmp_dp_stage_width_ratio(1, 2) = 2.0f;
  s->bmp_dp_stage_design_rain(1, 1) = 0.01f;
  s->bmp_dp_stage_design_rain(1, 2) = 0.05f;
  setup_urban_bmps(*s);
  // From the subbasin's own 2 km2: 0.01 x 500 x 2 / 3600 and 0.05 x 500 x 2 / 3600 less the first.
  const float q1 = 0.01f * 500.0f * 2.0f / 3600.0f;
  const float q2 = 0.05f * 500.0f * 2.0f / 3600.0f - q1;
  EXPECT_NEAR(s->bmp_dp_stage_design_flow(1, 1), q1, 1e-6f);
  EXPECT_NEAR(s->bmp_dp_stage_design_flow(1, 2), q2, 1e-6f);
  EXPECT_EQ(s->bmp_dp_flag(1), 1);
  // Orifice equation, Q = Cd A sqrt(2 g h) with Cd 0.6 and the head at the centre (D / 2).
  const double d = s->bmp_dp_stage_orifice_dia_m(1, 1);
  EXPECT_NEAR(0.6 * 3.14159265 * d * d / 4.0 * std::sqrt(2.0 * 9.81 * d / 2.0), q1, q1 * 1e-3);
  // Sharp-crested weir in SI units, Q = 1.84 L H^1.5 (Francis), with W = 2 H.
  const double w = s->bmp_dp_stage_width_m(1, 2), h = s->bmp_dp_stage_height_m(1, 2);
  EXPECT_NEAR(w, 2.0 * h, 1e-6);
  EXPECT_NEAR(1.84 * w * std::pow(h, 1.5), q2, q2 * 1e-4);
  EXPECT_EQ(size_orifice(0.0f, 1.0f), 0.0f);
}

}  // namespace
}  // namespace zelm
