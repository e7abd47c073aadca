/*
 * Formats one reach's daily values as a line of fixed-width fields; they print in array order, so
 * the caller's order decides the columns.
 */
#include "output/water_quality_records.hpp"

#include "io/file_table.hpp"
#include "io/format.hpp"
#include "state/state.hpp"

namespace zelm {

void write_water_quality_record(State& s, int j, const WaterQualityRecord& values) {
  TextOutput* out = s.files.find_output(FileRole::output_wql);
  if (out == nullptr) return;
  std::string& b = out->buffer();
  b.append("REACH");
  put_I(b, j, 4);
  put_I(b, s.day_loop_index, 5);
  for (float v : values) put_E(b, v, 12, 4);
  b.push_back('\n');
  out->maybe_flush();
}

}  // namespace zelm
