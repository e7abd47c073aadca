// The optional daily files: soil water by layer ("output.swr"), surface residue and profile
// nutrients ("output.snu"), and the velocity and depth of every reach ("output.vel",
// "output.dep"). Their heads are written when they are opened at start-up.
#include <algorithm>
#include <string>

#include "io/file_table.hpp"
#include "io/format.hpp"
#include "output/daily_outputs.hpp"
#include "output/period_writers.hpp"
#include "state/state.hpp"

namespace zelm {

void write_optional_daily_files(State& s) {
  if (s.run_print_swr <= 0) return;
  TextOutput* out = s.files.find_output(FileRole::output_swr);
  if (!out) return;
  for (int j = 1; j <= s.hru_total; ++j) {
    std::string& b = out->buffer();
    put_I(b, s.day_of_year, 5);
    b.push_back(' ');
    put_A(b, s.hru_id_sub_text(j).view(), 5);
    put_A(b, s.hru_id_seq_text(j).view(), 4);
    b.push_back(' ');
    for (int l = 1; l <= s.hru_layer_count(j); ++l) put_E(b, s.sol_st(l, j), 12, 4);
    b.push_back('\n');
    out->maybe_flush();
  }
}

namespace {

void write_reach_line(State& s, TextOutput& out, const Array<float, 1>& values, int reaches) {
  std::string& b = out.buffer();
  put_I(b, s.day_of_year, 5);
  put_I(b, s.calendar_year, 5);
  for (int i = 1; i <= reaches; ++i) put_F(b, values(i), 12, 4);
  b.push_back('\n');
  out.maybe_flush();
}

}  // namespace

void write_reach_velocity_depth(State& s) {
  if (s.run_print_vel_dep != 1 || s.reach_total <= 0) return;
  const int reaches = std::min(s.reach_total, s.rch_day_velocity.upper(1));
  if (TextOutput* out = s.files.find_output(FileRole::output_vel)) write_reach_line(s, *out, s.rch_day_velocity, reaches);
  if (TextOutput* out = s.files.find_output(FileRole::output_dep)) write_reach_line(s, *out, s.rch_day_depth, reaches);
}

void write_daily_soil_nutrients(State& s) {
  TextOutput* out = s.files.find_output(FileRole::output_snu);
  if (!out) return;
  static const Format record("('SNU   ',I4,1X,A5,A4,1X,6F10.2)");
  for (int j = 1; j <= s.hru_total; ++j) {
    float solp = 0.0f;
    float no3 = 0.0f;
    float orgn = 0.0f;
    float orgp = 0.0f;
    for (int l = 1; l <= s.hru_layer_count(j); ++l) {
      solp += s.sol_solp(l, j);
      no3 += s.sol_no3(l, j);
      orgp += s.sol_orgp(l, j);
      // Both the static model and the first carbon model keep the humus N in kg/ha in the
      // stable pool; the percentage of the first would not add into a kg/ha column.
      if (s.bsn_carbon_model == 0 || s.bsn_carbon_model == 1)
        orgn += s.sol_stable_orgn(l, j);
      else if (s.bsn_carbon_model == 2)
        orgn += s.sol_HSN(l, j) + s.sol_HPN(l, j);
    }
    // The residue is kept in kg/ha; its column is headed t/ha.
    out->write(record, {s.day_loop_index, s.hru_id_sub_text(j), s.hru_id_seq_text(j), s.sol_rsd(1, j) / 1000.0f,
                        solp, no3, orgn, orgp, s.hru_daily_cn(j)});
  }
}

}  // namespace zelm
