// The records that close a pass besides the average-annual ones: the forecast sums of
// "zelm.qst" and the table of septic failures of "septic.out".
#include "io/file_table.hpp"
#include "io/format.hpp"
#include "output/run_summaries.hpp"
#include "state/state.hpp"

namespace zelm {

void write_forecast_record(State& s) {
  if (s.forecast_on != 1 || s.wshd_forecast_day_count <= 0) return;
  TextOutput* out = s.files.find_output(FileRole::zelm_qst);
  if (!out) return;
  static const Format record("(I6,16(1X,ES14.6))");
  out->write(record, {s.pass_number, std::span<const float>(s.wshd_forecast_sums.all())});
}

void write_septic_failure_table(State& s) {
  TextOutput* out = s.files.find_output(FileRole::septic_out);
  if (!out) return;
  static const Format head("(20X,'Year the first failure occured'/,/,'  HRU',' Failyr')");
  static const Format never("(I5,'No Fail')");
  static const Format failed("(I5,F7.3)");
  out->write(head, {});
  for (int j = 1; j <= s.dim.hru_count; ++j) {
    if (s.hru_sep_status(j) == 0) continue;
    if (s.hru_sep_fail_year(j) == 0.0f)
      out->write(never, {j});
    else
      out->write(failed, {j, s.hru_sep_fail_year(j)});
  }
}

}  // namespace zelm
