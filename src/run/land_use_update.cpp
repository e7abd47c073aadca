#include "run/land_use_update.hpp"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "core/calendar.hpp"
#include "input/land_use_schedule.hpp"
#include "io/errors.hpp"
#include "io/free_format.hpp"
#include "io/messages.hpp"
#include "io/text_input.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Quantities set up as an input value times the HRU's fraction keep their value per HRU
// area: they follow the fraction in the ratio of the new to the old one. One whose old
// fraction was not above 0 was set up as 0 and stays so.
void rescale_area_held(State& s, int j, float old_frac, float new_frac) {
  if (!(old_frac > 0.0f)) return;
  const float ratio = new_frac / old_frac;
  for (int m = 1; m <= 12; ++m) {
    s.hru_withdrawal_pond(m, j) *= ratio;
    s.hru_withdrawal_shallow(m, j) *= ratio;
    s.hru_withdrawal_deep(m, j) *= ratio;
  }
  s.pnd_principal_vol_m3(j) *= ratio;
  s.pnd_emergency_vol_m3(j) *= ratio;
  s.pnd_vol_m3(j) *= ratio;
  s.wet_normal_vol_m3(j) *= ratio;
  s.wet_max_vol_m3(j) *= ratio;
  s.wet_vol_m3(j) *= ratio;
}

}  // namespace

int land_use_update_day_in(const State& s, int n, int year) {
  const int month = s.lup_update_month(n);
  if (month >= 1 && month <= 12)
    return calendar_day_of_year(s.month_cum_days, s.lup_update_day_of_month(n), month, year);
  // Only the day counted for a year of 365 days: from March on it lies one later in a leap year.
  const int day = s.lup_update_day(n);
  return leap_offset_of(year) == 0 && day >= 60 ? day + 1 : day;
}

void apply_land_use_update(State& s) {
  const int n = s.lup_next_update;
  const std::string name(s.lup_update_file(n).trimmed());
  TextInput in;
  in.open(name);
  if (!in.exists()) throw InputError(name, 0, msg::fraction_file_missing);
  skip_required(in, 1);  // title

  const float wshd_area = s.wshd_area_km2;
  std::array<float, 2> record{};
  for (int j = 1; j <= s.hru_total; ++j) {
    // One record per HRU in HRU order: a number not used, then the HRU's new fraction.
    // A file that ends before the last HRU's record or holds a record that is not two
    // numbers stops the run: the HRUs after it would keep a land use the update replaces.
    record = {0.0f, s.hru_sub_frac(j)};
    read_free_list(in, std::span<float>(record));

    const float old_frac = s.hru_sub_frac(j);
    float frac = record[1];
    if (!(frac > 0.0f)) frac = 1e-7f;
    s.hru_sub_frac(j) = frac;
    s.hru_area_km2(j) = s.sub_area_km2(s.hru_subbasin(j)) * frac;
    s.hru_wshd_frac(j) = wshd_area > 0.0f ? s.hru_area_km2(j) / wshd_area : 0.0f;
    rescale_area_held(s, j, old_frac, frac);
    s.hru_area_ha(j) = s.hru_area_km2(j) * 100.0f;
  }
  in.close();
}

}  // namespace zelm
