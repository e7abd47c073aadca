// The records of "output.wtr": which HRUs get one, the fields of a record, the day's and the
// periods' values of its columns.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../land/land_fixture.hpp"
#include "io/file_table.hpp"
#include "output/daily_outputs.hpp"
#include "output/period_writers.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

std::vector<std::string> lines_of(State& s) {
  std::vector<std::string> lines;
  std::istringstream in(s.files.find_output(FileRole::output_wtr)->text());
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Field of column k (1..40) of a record.
std::string field(const std::string& record, int k) { return record.substr(44 + 10 * (k - 1), 10); }
// A record is 44 characters of identification and 40 fields of 10, 444 in all. `stof` throws on a
// blank field, so an empty column fails the test instead of passing as 0.
float value(const std::string& record, int k) { return std::stof(field(record, k)); }

class WaterBodyRecords : public ::testing::Test {
 protected:
  // Replaces the store and its memory output completely. The tests that loop over cases call it
  // again for each case, so no value or record carries over.
  void SetUp() override {
    s = testing::land_store();
    s->run_print_wtr = 1;
    s->files.open_memory_output(FileRole::output_wtr, 0, "output.wtr");
    // The two areas must agree, as 1 km2 is 100 ha. Over this area 1 mm of water is 1000 m3, which
    // the expected values below rely on.
    s->hru_area_ha(1) = 100.0f;
    s->hru_area_km2(1) = 1.0f;
    s->hru_subbasin(1) = 1;
    s->hru_mgt_id(1) = 7;
    s->hru_id_sub_text(1) = Text5("00001");
    s->hru_id_seq_text(1) = Text4("0001");
    s->day_of_year = 123;
  }
  // The writer takes its HRU from the state, so `current_hru` is set before each call.
  void write_day() {
    s->current_hru = 1;
    write_hru_waterbody_daily_output(*s);
  }
  std::unique_ptr<State> s;
};

TEST_F(WaterBodyRecords, OnlyAnHruWithAWaterBodyHasARecord) {
  struct Case {
    const char* name;
    float pond, wetland, pothole;
    bool record;
  };
  // Pond and wetland shares are tried on both sides of their limit: 0.005 gives no record and 0.01
  // does. A pothole counts from a share as small as 0.001.
  for (const Case c : {Case{"pond share 0.005", 0.005f, 0.0f, 0.0f, false},
                       {"pond share 0.01", 0.01f, 0.0f, 0.0f, true},
                       {"wetland share 0.005", 0.0f, 0.005f, 0.0f, false},
                       {"wetland share 0.01", 0.0f, 0.01f, 0.0f, true},
                       {"any pothole", 0.0f, 0.0f, 0.001f, true},
                       {"none", 0.0f, 0.0f, 0.0f, false}}) {
    SCOPED_TRACE(c.name);
    // The framework has already run this once before the test body; repeating it gives every case
    // an empty output.
    SetUp();
    s->pnd_drain_frac(1) = c.pond;
    s->wet_drain_frac(1) = c.wetland;
    s->pot_drain_frac(1) = c.pothole;
    write_day();
    s->prev_month = 4;
    write_water_body_monthly_output(*s);
    write_water_body_annual_output(*s);
    write_impoundment_average_annual(*s, 2.0f);
    // One record each from the daily, monthly, annual and average annual writers, which must all
    // select HRUs by the same rule.
    EXPECT_EQ(lines_of(*s).size(), c.record ? 4u : 0u);
  }
}

TEST_F(WaterBodyRecords, TheDaysRecord) {
  s->pnd_drain_frac(1) = 0.01f;
  s->pnd_day_precip_m3 = 1000.0f;  // 1 mm over 100 ha
  s->pnd_day_sed_in_t = 50.0f;     // 0.5 t/ha
  s->pnd_vol_m3(1) = 15000.0f;
  s->pnd_orgn_kg(1) = 30.0f;       // 2 mg/l in 15000 m3
  s->hru_day_surq_cnt = 4.0f;
  s->hru_day_tloss = 1.5f;
  s->hru_day_plant_et = 2.25f;
  write_day();
  const auto lines = lines_of(*s);
  ASSERT_EQ(lines.size(), 1u);
  const std::string& r = lines[0];
  ASSERT_EQ(r.size(), 444u);
  // After the HRU number and its two id texts come subbasin 1, management id 7, day 123 and the
  // area in km2.
  EXPECT_EQ(r.substr(0, 44), "BARR    1 000010001    1    7  123     1.000");
  EXPECT_FLOAT_EQ(value(r, 1), 1.0f);
  EXPECT_FLOAT_EQ(value(r, 3), 0.5f);
  // The volume fills its field: no blank before it.
  EXPECT_EQ(field(r, 8), "0.1500E+05");
  EXPECT_FLOAT_EQ(value(r, 9), 2.0f);
  // Only the pond has a share and values here, so these wetland and pothole columns must be
  // printed as zeros, not left blank.
  for (int k : {16, 20, 30, 32, 33, 34, 36}) EXPECT_EQ(value(r, k), 0.0f) << "column " << k;
  // The day's surface runoff includes the transmission losses.
  EXPECT_FLOAT_EQ(value(r, 38), 5.5f);
  EXPECT_FLOAT_EQ(value(r, 39), 2.25f);
}

TEST_F(WaterBodyRecords, ConcentrationsOnlyAboveOneCubicMetre) {
  struct Case {
    float volume;
    bool concentrations;
  };
  // The limit itself belongs to the side without concentrations: exactly 1.0 m3 prints zeros, and
  // 1.01 m3 is the first volume here to give values.
  for (const Case c : {Case{0.5f, false}, {1.0f, false}, {1.01f, true}}) {
    SCOPED_TRACE(c.volume);
    SetUp();
    s->pnd_drain_frac(1) = 0.5f;
    s->wet_drain_frac(1) = 0.5f;
    s->pnd_vol_m3(1) = s->wet_vol_m3(1) = c.volume;
    // Each load feeds one of the ten columns checked below. A load of 0.001 kg in 1.01 m3 is about
    // 0.99 mg/l, large enough to show in its field, so a zero there can come only from the volume
    // limit.
    for (float* x : {&s->pnd_orgn_kg(1), &s->pnd_no3_surq_kg(1), &s->pnd_orgp_kg(1), &s->pnd_minp_gw_kg(1),
                     &s->pnd_chla_kg(1), &s->wet_orgn_kg(1), &s->wet_no3_gw_kg(1), &s->wet_orgp_kg(1),
                     &s->wet_minp_sta_kg(1), &s->wet_chla_kg(1)})
      *x = 0.001f;
    write_day();
    const std::string r = lines_of(*s).at(0);
    for (int k : {9, 10, 11, 12, 13, 23, 24, 25, 26, 27}) EXPECT_EQ(value(r, k) > 0.0f, c.concentrations) << k;
    // The volumes are printed in every case, also where the concentrations are held at zero.
    EXPECT_NEAR(value(r, 8), c.volume, 1e-3f);
    EXPECT_NEAR(value(r, 22), c.volume, 1e-3f);
  }
}

TEST_F(WaterBodyRecords, ThePotholeColumnsPrintWhatTheirHeadersName) {
  // Inflow in mm, sediment in t/ha, evaporation, seepage and overflow of the day, the water
  // held in m3.
  s->pot_drain_frac(1) = 0.3f;
  s->pot_inflow_mm(1) = 6.0f;
  s->pot_sed_in_t(1) = 900.0f;     // the pool after the inflow: not printed
  s->pot_day_sed_in_t = 20.0f;     // what entered today
  s->pot_day_evap_mm = 1.25f;
  s->pot_day_seep_mm = 0.5f;
  s->pot_day_outflow_mm = 2.0f;
  s->pot_volume_mm(1) = 12.0f;     // 12000 m3 over 100 ha
  s->pot_area_ha(1) = 0.75f;
  write_day();
  const std::string r = lines_of(*s).at(0);
  EXPECT_FLOAT_EQ(value(r, 29), 0.0f);
  EXPECT_FLOAT_EQ(value(r, 30), 6.0f);
  // 20 t over 100 ha is 0.2 t/ha; taking the 900 t of the pool would print 9.
  EXPECT_FLOAT_EQ(value(r, 31), 0.2f);
  EXPECT_FLOAT_EQ(value(r, 32), 1.25f);
  EXPECT_FLOAT_EQ(value(r, 33), 0.5f);
  EXPECT_FLOAT_EQ(value(r, 34), 2.0f);
  EXPECT_EQ(field(r, 36), "0.1200E+05");
  EXPECT_FLOAT_EQ(value(r, 37), 0.75f);
}

TEST_F(WaterBodyRecords, PeriodRecordsTakeTheirTablesAndTheStateNow) {
  s->pnd_drain_frac(1) = 0.2f;
  s->pnd_vol_m3(1) = 500.0f;
  // Every element holds its own number, so the value found in a column identifies the element
  // printed there.
  for (int e = 1; e <= 21; ++e) s->acc_wtr_month(e, 1) = static_cast<float>(e);
  s->acc_hru_month(4, 1) = 30.0f;   // surface runoff of the month, without transmission losses
  s->acc_hru_month(13, 1) = 9.0f;   // the month's transmission losses
  s->acc_hru_month(15, 1) = 40.0f;
  s->acc_hru_month(16, 1) = 50.0f;
  s->prev_month = 6;
  write_water_body_monthly_output(*s);
  const std::string r = lines_of(*s).at(0);
  EXPECT_EQ(r.substr(30, 4), "   6");
  // Element e of the table stands in the column it is listed under.
  const int column_of[22] = {0, 4, 5, 1, 2, 3, 6, 7, 15, 16, 17, 18, 19, 20, 21, 29, 32, 33, 34, 30, 31, 35};
  for (int e = 1; e <= 21; ++e) EXPECT_FLOAT_EQ(value(r, column_of[e]), static_cast<float>(e)) << "element " << e;
  // The pond volume has no element in the list above; it is the state's value at the time of
  // writing, not a sum over the period.
  EXPECT_FLOAT_EQ(value(r, 8), 500.0f);
  // The month's value is printed as stored: 30, not 39 with the transmission losses added, unlike
  // the daily record, where 4.0 and 1.5 make 5.5.
  EXPECT_FLOAT_EQ(value(r, 38), 30.0f);
  EXPECT_FLOAT_EQ(value(r, 39), 40.0f);
  EXPECT_FLOAT_EQ(value(r, 40), 50.0f);

  write_impoundment_average_annual(*s, 2.0f);
  // The second record follows the first in the same output, and its period field holds the number
  // of years instead of the month.
  EXPECT_EQ(lines_of(*s).at(1).substr(30, 4), " 2.0");
}

TEST_F(WaterBodyRecords, EveryPassWritesItsRecordsToTheOneFile) {
  s->pnd_drain_frac(1) = 0.5f;
  // Pairs of run variant and pass number, including the second pass of variant 1, which must
  // append to the file and not start it afresh.
  for (const auto& [variant, pass] : {std::pair{0, 1}, {1, 1}, {1, 2}, {2, 1}}) {
    s->run_variant = variant;
    s->pass_number = pass;
    write_day();
    write_water_body_annual_output(*s);
  }
  // Four pairs, each with one daily and one annual record.
  EXPECT_EQ(lines_of(*s).size(), 8u);
}

TEST_F(WaterBodyRecords, NothingWithoutThePrintSwitch) {
  // The output stays open from the set-up and the pond share would otherwise give records, so only
  // the switch can keep the text empty.
  s->run_print_wtr = 0;
  s->pnd_drain_frac(1) = 0.5f;
  write_day();
  write_water_body_annual_output(*s);
  EXPECT_TRUE(lines_of(*s).empty());
}

}  // namespace
}  // namespace zelm
