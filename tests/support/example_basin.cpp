/*
 * Rewrites a basin's daily rain file in place as hourly rows; it parses the daily layout, so run
 * it once per fresh copy.
 */
#include "example_basin.hpp"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "text_lines.hpp"

namespace zelm::testing {

void write_hourly_gauge_from_daily(const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / "pcp1.pcp";
  const std::vector<std::string> daily = lines_of(file);
  // The file needs at least four lines: three are copied as they stand, the fourth is rebuilt
  // below.
  std::vector<std::string> out(daily.begin(), daily.begin() + 3);
  out.push_back("Elev        " + daily[3].substr(7));  // the gauge elevations from column 13
  for (std::size_t i = 4; i < daily.size(); ++i) {
    const std::string& l = daily[i];
    if (l.size() < 12) continue;
    const std::string date = l.substr(0, 7);
    std::vector<long> hundredths;
    bool missing = false;
    for (std::size_t at = 7; at + 5 <= l.size(); at += 5) {
      const double v = std::stod(l.substr(at, 5));
      missing = missing || v < -97.0;
      // Rounding matters: 0.29 * 100.0 falls just under 29 and would truncate to 28.
      hundredths.push_back(std::lround(v * 100.0));
    }
    if (missing) {
      out.push_back(date + "     " + l.substr(7));
      continue;
    }
    for (int hour = 0; hour < 24; ++hour) {
      char field[16];
      std::snprintf(field, sizeof field, "%2d:00", hour);
      std::string row = date + field;
      const int k = hour - 6;
      for (long x : hundredths) {
        // The first x % 6 wet hours take the remainder: 100 gives 17 in hours 6 to 9 and 16 in 10
        // and 11.
        const long step = k >= 0 && k < 6 ? x / 6 + (k < x % 6 ? 1 : 0) : 0;
        std::snprintf(field, sizeof field, "%6.2f", static_cast<double>(step) / 100.0);
        row += field;
      }
      out.push_back(row);
    }
  }
  write_lines(file, out);
}

}  // namespace zelm::testing
