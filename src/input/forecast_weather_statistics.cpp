// The weather statistics of the forecast regions, read once; the time loop copies a region's
// statistics into its subbasins' generator tables when the forecast period begins.
#include <algorithm>
#include <string>

#include "input/startup_readers.hpp"
#include "io/fixed_columns.hpp"
#include "io/messages.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

constexpr int months = 12;

void monthly_row(TextInput& in, float (&row)[months]) {
  // Twelve fields of 6 columns, January in columns 1-6 and December in 67-72.
  FixedFields f(in, required_line(in));
  for (float& v : row) v = f.F(6, 2);
}

int integer_line(TextInput& in) {
  FixedFields f(in, required_line(in));
  return f.I(6);
}

}  // namespace

void read_forecast_weather_statistics(State& s) {
  TextInput& in = s.files.input(FileRole::forecast_statistics);
  required_line(in);  // title
  const int regions = integer_line(in);
  const int slots = s.wgn_fc_tmp_mx_mean.upper(2);
  for (int n = 1; n <= regions; ++n) {
    required_line(in);  // region title
    // The region's own number picks the table slot, not its place in the file, so a repeated
    // number overwrites the earlier region. Numbers below 1 go to slot 1.
    int r = std::max(1, integer_line(in));
    if (r > slots)
      in.fail(std::string(msg::forecast_region_outside) + " " + std::to_string(r) + " (the tables hold " +
              std::to_string(slots) + " regions)");
    float tmp_mx[months], tmp_mn[months], tmp_mx_sd[months], tmp_mn_sd[months], precip[months];
    float precip_sd[months], skew[months], p_wet_dry[months], p_wet_wet[months], wet_days[months];
    // The order of this list is the order of the ten rows in the file.
    for (float(*row)[months] :
         {&tmp_mx, &tmp_mn, &tmp_mx_sd, &tmp_mn_sd, &precip, &precip_sd, &skew, &p_wet_dry, &p_wet_wet, &wet_days})
      monthly_row(in, *row);

    for (int m = 1; m <= months; ++m) {
      const int i = m - 1;
      // For December this reads entry 13 of the cumulative table.
      const float days = static_cast<float>(s.month_cum_days(m + 1) - s.month_cum_days(m));
      s.wgn_fc_tmp_mx_mean(m, r) = tmp_mx[i];
      s.wgn_fc_tmp_mn_mean(m, r) = tmp_mn[i];
      s.wgn_fc_tmp_mx_sd(m, r) = tmp_mx_sd[i];
      s.wgn_fc_tmp_mn_sd(m, r) = tmp_mn_sd[i];
      s.wgn_fc_precip_dist(m, 2, r) = precip_sd[i];
      // Probabilities that contradict each other are replaced by ones made from the wet days.
      float p1 = p_wet_dry[i];
      float p2 = p_wet_wet[i];
      float w = wet_days[i];
      // With 6 wet days in a 30-day month the replacements are 0.15 and 0.40.
      if (p2 <= p1 || p1 <= 0.0f) {
        if (w < 0.1f) w = 0.1f;
        p1 = 0.75f * w / days;
        p2 = p1 + 0.25f;
      } else {
        // Consistent probabilities override the wet days of the file: 0.2 and 0.5 over 30 days
        // give 6 / 0.7 = 8.57.
        w = days * p1 / (1.0f - p2 + p1);
      }
      // Keeps the division below away from zero and negative values.
      if (w <= 0.0f) w = 0.001f;
      s.wgn_fc_wet_probs(1, m, r) = p1;
      s.wgn_fc_wet_probs(2, m, r) = p2;
      s.wgn_fc_wet_probs(3, m, r) = w / days;
      // Precipitation per wet day: 60 over 8.57 days gives 7.0.
      s.wgn_fc_precip_dist(m, 1, r) = precip[i] / w;
      s.wgn_fc_precip_dist(m, 3, r) = std::max(skew[i], 0.2f);
    }
  }
  s.files.close(FileRole::forecast_statistics);
}

}  // namespace zelm
