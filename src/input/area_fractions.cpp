// Area shares of subbasins and HRUs, and the drainage areas along the command table.
#include "input/derived_parameters.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Turns subbasin and HRU areas into shares of the watershed area, then works out the drainage area
// behind each hydrograph slot from the command table. Both passes over the table stop at the first
// zero code. The first seeds the slots of record commands with areas given in the table; the
// second derives routed and summed areas from slots already filled, so a row must come after the
// chaining rows it draws on.
bool is_record_command(int code) { return code == 6 || code == 7 || code == 8 || code == 10 || code == 11; }

}  // namespace

void compute_watershed_area_fractions(State& s) {
  s.wshd_area_ha = s.wshd_area_km2 * 100.0f;
  for (int sub = 1; sub <= s.subbasin_total; ++sub) s.sub_wshd_frac(sub) = s.sub_area_km2(sub) / s.wshd_area_km2;
  for (int j = 1; j <= s.hru_total; ++j) {
    s.hru_wshd_frac(j) = s.hru_area_km2(j) / s.wshd_area_km2;
    // The id is checked against the table bounds before it indexes plt_rue; an HRU without a plant
    // adds nothing.
    const int plant = s.hru_plant_id(j);
    if (plant > 0 && plant <= s.plt_rue.upper(1) && s.plt_rue(plant) > 1e-6f)
      s.sub_plant_frac(s.hru_subbasin(j)) += s.hru_sub_frac(j);
  }

  const int rows = s.icode.upper(1);
  for (int r = 1; r <= rows && s.icode(r) != 0; ++r)
    if (is_record_command(s.icode(r))) s.hyd_route_area_km2(s.ic(r)) = s.cmd_rval(r);

  for (int r = 1; r <= rows && s.icode(r) != 0; ++r) {
    // Only the four chaining codes write a slot; the others may not name one.
    auto area_of = [&]() -> float& { return s.hyd_route_area_km2(s.ic(r)); };
    switch (s.icode(r)) {
      case 1:
        area_of() = s.wshd_area_km2 * s.sub_wshd_frac(s.inum1(r));
        s.rch_drainage_area_km2(s.inum1(r)) = area_of();
        break;
      case 2:
        area_of() = s.hyd_route_area_km2(s.inum2(r));
        s.rch_drainage_area_km2(s.inum1(r)) = area_of();
        break;
      case 3:
        area_of() = s.hyd_route_area_km2(s.inum2(r));
        break;
      case 5:
        area_of() = s.hyd_route_area_km2(s.inum1(r)) + s.hyd_route_area_km2(s.inum2(r));
        break;
      default:
        break;
    }
  }
}

}  // namespace zelm
