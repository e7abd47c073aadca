// The HRU-group commands: a group's yields summed into a hydrograph, and a share of a
// hydrograph run on to a group's HRUs.
#include <algorithm>
#include <cmath>

#include "land/soil_column.hpp"
#include "route/irrigation.hpp"
#include "route/routing.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

void clear_slot(State& s, int slot) {
  for (int p = 1; p <= s.hyd_day.upper(1); ++p) s.hyd_day(p, slot) = 0.0f;
}

// The HRUs of a subbasin with their shares in group g (0: the subbasin's own shares), and
// the area those shares are of, km2.
struct GroupShares {
  int first = 0, count = 0;
  float area_km2 = 0.0f;
};

GroupShares shares_of(const State& s, int subbasin, int g) {
  GroupShares r;
  r.first = s.sub_first_hru(subbasin);
  r.count = s.sub_hru_count(subbasin);
  r.area_km2 = g == 0 ? s.sub_area_km2(subbasin) : s.grp_area_km2(subbasin, g);
  return r;
}

float share(const State& s, int g, int j) { return g == 0 ? s.hru_sub_frac(j) : s.grp_hru_frac(g, j); }

// The group's area that receives run-on, ha: the sum of its HRUs' parts. A volume spread
// over it gives every HRU the same depth, so the group receives exactly the volume.
float receiving_area_ha(const State& s, int g, const GroupShares& gs) {
  float a = 0.0f;
  for (int j = gs.first; j < gs.first + gs.count; ++j) {
    const float w = share(s, g, j);
    if (w > 1e-9f) a += w * gs.area_km2 * 100.0f;
  }
  return a;
}

}  // namespace

void sum_hru_group_into_hydrograph(State& s) {
  const int g = s.cmd_cur_inum1, subbasin = s.cmd_cur_inum2, out = s.cmd_cur_ic;
  clear_slot(s, out);
  const GroupShares gs = shares_of(s, subbasin, g);
  s.grp_usle_c_sum(subbasin, g) = 0.0f;
  for (int j = gs.first; j < gs.first + gs.count; ++j) {
    const float w = s.grp_hru_frac(g, j);
    const float a = w * gs.area_km2 * 100.0f;  // ha of the HRU in the group
    if (a <= 1e-9f) continue;
    const auto part = [&](int p) -> float& { return s.hyd_day(p, out); };
    part(hyd::temperature) = 0.75f * s.hru_tmp_av(j) + 5.0f;
    part(hyd::water) += s.hru_wyld(j) * a * 10.0f;
    // The sediment of the HRU's part in the group, as for water: an HRU in two groups is
    // not counted twice.
    if (s.hru_area_ha(j) > 0.0f) part(hyd::sediment) += s.hru_sed_yield(j) * a / s.hru_area_ha(j);
    part(hyd::orgn) += s.hru_orgn(j) * a;
    part(hyd::orgp) += s.hru_orgp(j) * a;
    part(hyd::no3) += (s.hru_no3_latq(j) + s.hru_no3_gw(j) + s.hru_no3_surq(j)) * a;
    part(hyd::minp) += (s.hru_solp_surq(j) + s.hru_solp_gw(j)) * a;
    // The four flow parts carry the whole yield: groundwater with the deep aquifer's return
    // flow, and the tile part with the drains' and the pothole's water beyond it.
    const float gw = s.hru_gw_q(j) + s.hru_gw_q_deep(j);
    const float tile = std::max(s.pot_tile_mm(j), s.hru_wyld(j) - s.hru_surq_cnt(j) - s.hru_latq(j) - gw);
    part(hyd::surq) += s.hru_surq_cnt(j) * a * 10.0f;
    part(hyd::latq) += s.hru_latq(j) * a * 10.0f;
    part(hyd::tile) += tile * a * 10.0f;
    part(hyd::gw) += gw * a * 10.0f;
    s.grp_usle_c_sum(subbasin, g) += s.hru_usle_c(j) * w;
  }
}

void apply_hydrograph_to_hru_group(State& s, int mode) {
  const int g = mode == 0 ? 0 : s.cmd_cur_inum1;
  const int in = s.cmd_cur_inum2, subbasin = s.cmd_cur_inum3, out = s.cmd_cur_ic;
  const float f = s.cmd_cur_rval;
  clear_slot(s, out);
  const GroupShares gs = shares_of(s, subbasin, g);
  // The water put on the group changes its HRUs' soil water, on which irrigation decides.
  for (int j = gs.first; j < gs.first + gs.count; ++j) mark_irrigation_source_stale(s, j);
  const float receiving_ha = receiving_area_ha(s, g, gs);
  const auto in_part = [&](int p) { return s.hyd_day(p, in); };
  const auto out_part = [&](int p) -> float& { return s.hyd_day(p, out); };
  const int hru_before = s.current_hru;

  if (!(s.cmd_cur_aux_number != 0 && s.cmd_cur_tile_apart != 0)) {
    float q_in = 0.0f;
    if (s.cmd_cur_aux_number == 0) q_in += in_part(hyd::surq) * f;
    if (s.cmd_cur_tile_apart == 0) q_in += in_part(hyd::tile) * f;
    const float sed_in = in_part(hyd::sediment) * f;

    // Group 0 has no overland plane of its own: its run-on carries all the sediment it is
    // offered.
    float r = 1.0f;
    if (g == 0) {
      out_part(hyd::sediment) = sed_in;
    } else {
      const float area = s.grp_area_km2(subbasin, g);
      s.grp_runon_depth_mm(subbasin, g) = area > 0.0f ? q_in / (area * 1000.0f) : 0.0f;
      const float capacity = s.grp_capacity_coef(subbasin, g) * s.grp_usle_c_sum(subbasin, g) *
                             s.grp_runon_depth_mm(subbasin, g) * s.grp_usle_k(subbasin, g) *
                             std::pow(s.grp_width(subbasin, g), 1.4f) * std::pow(s.grp_slope(subbasin, g), 1.4f) *
                             area * 100.0f;
      if (sed_in <= capacity) {
        out_part(hyd::sediment) = sed_in;
      } else {
        out_part(hyd::sediment) = capacity;
        r = capacity / sed_in;
      }
    }
    const float conc = in_part(hyd::sediment) / (in_part(hyd::water) + 1e-6f);
    const float er = conc <= 0.01f ? 3.0f : std::min(3.0f, 0.78f * std::pow(conc, -0.2468f));
    s.hru_day_enrich_ratio = er;
    const float rr = std::min(r * er, 1.0f);
    out_part(hyd::orgn) = in_part(hyd::orgn) * f * rr;
    out_part(hyd::orgp) = in_part(hyd::orgp) * f * rr;

    if (q_in > 1e-6f && receiving_ha > 0.0f) {
      const float q = q_in / (receiving_ha * 10.0f);  // the same depth on every receiving HRU, mm
      float surface = 0.0f, lateral = 0.0f, perc = 0.0f, tile = 0.0f;
      for (int j = gs.first; j < gs.first + gs.count; ++j) {
        const float w = share(s, g, j);
        if (w <= 1e-9f) continue;
        const float a = w * gs.area_km2 * 100.0f;
        if (s.pot_vol_max_mm(j) > 1e-6f) {
          s.pot_volume_mm(j) += q;
          continue;
        }
        const float v = std::pow(q / 24.0f, 0.4f) * std::pow(s.hru_slope(j), 0.3f) / std::pow(s.hru_ovrlnd_n(j), 0.6f);
        const float infil = v > 0.0f ? std::min(q, s.hru_slope_len_m(j) / (v * 3600.0f) * s.sol_ksat(1, j)) : q;
        s.hru_day_infil = infil;
        s.current_hru = j;
        s.hru_latq(j) = 0.0f;
        s.hru_perc(j) = 0.0f;
        s.hru_day_tile = 0.0f;
        // The profile takes in only the run-on: the HRU's irrigation, pothole seepage and
        // septic effluent of the day entered it in the HRU's own percolation (or wait for
        // the next one). What comes back to the surface leaves with the run-on.
        const float irrigation = s.hru_irr_mm(j), carried = s.hru_irr_carry_mm(j),
                    seepage = s.hru_pot_seep_mm(j), effluent = s.hru_sep_hlr_mm(j),
                    released = s.hru_day_surq_cnt, generated = s.hru_surq_gen(j);
        s.hru_irr_mm(j) = s.hru_irr_carry_mm(j) = s.hru_pot_seep_mm(j) = s.hru_sep_hlr_mm(j) = 0.0f;
        s.hru_day_surq_cnt = 0.0f;
        percolate_soil_water(s);
        const float excess = s.hru_day_surq_cnt;
        s.hru_irr_mm(j) = irrigation;
        s.hru_irr_carry_mm(j) = carried;
        s.hru_pot_seep_mm(j) = seepage;
        s.hru_sep_hlr_mm(j) = effluent;
        s.hru_day_surq_cnt = released;
        s.hru_surq_gen(j) = generated;
        surface += (q - infil + excess) * 10.0f * a;
        lateral += s.hru_latq(j) * 10.0f * a;
        perc += s.hru_perc(j) * 10.0f * a;
        tile += s.hru_day_tile * 10.0f * a;
      }
      out_part(hyd::surq) += surface;
      out_part(hyd::latq) += lateral;
      out_part(hyd::tile) += tile;
      out_part(hyd::gw) += perc;
      out_part(hyd::water) += surface + lateral + tile + perc;
    }
  }

  const float lat_in = in_part(hyd::latq) * f;
  if (s.cmd_cur_skip_lateral == 0 && lat_in > 1e-9f && receiving_ha > 0.0f) {
    const float depth = lat_in / (receiving_ha * 10.0f);
    float excess_m3 = 0.0f;
    for (int j = gs.first; j < gs.first + gs.count; ++j) {
      const float w = share(s, g, j);
      if (w <= 1e-9f) continue;
      const float a = w * gs.area_km2 * 100.0f;
      const int n = s.hru_layer_count(j);
      const float bottom = n >= 1 ? s.sol_depth_mm(n, j) : 0.0f;
      float excess = 0.0f, sw = 0.0f;
      for (int l = 1; l <= n; ++l) {
        const float top = l > 1 ? s.sol_depth_mm(l - 1, j) : 0.0f;
        if (bottom > 0.0f) s.sol_st(l, j) += (s.sol_depth_mm(l, j) - top) / bottom * depth;
        if (s.sol_st(l, j) > s.sol_ul(l, j)) {
          excess += s.sol_st(l, j) - s.sol_ul(l, j);
          s.sol_st(l, j) = s.sol_ul(l, j);
        }
        sw += s.sol_st(l, j);
      }
      if (bottom <= 0.0f) excess += depth;  // a profile without depth holds nothing
      s.sol_sw(j) = sw;
      excess_m3 += excess * 10.0f * a;
    }
    out_part(hyd::latq) += excess_m3;
    out_part(hyd::water) += excess_m3;
  }

  const float gw_in = in_part(hyd::gw) * f;
  if (s.cmd_cur_skip_gw == 0 && gw_in > 1e-6f && receiving_ha > 0.0f) {
    const float depth = gw_in / (receiving_ha * 10.0f);
    for (int j = gs.first; j < gs.first + gs.count; ++j)
      if (share(s, g, j) > 1e-9f) s.hru_gw_runon(j) = depth;
  }

  // A part a switch keeps off the group, or that no HRU receives, passes on in the slot.
  const bool received = receiving_ha > 0.0f;
  const auto pass_on = [&](int p, bool kept_off) {
    if (!kept_off && received) return;
    const float v = in_part(p) * f;
    out_part(p) += v;
    out_part(hyd::water) += v;
  };
  pass_on(hyd::surq, s.cmd_cur_aux_number != 0);
  pass_on(hyd::tile, s.cmd_cur_tile_apart != 0);
  pass_on(hyd::latq, s.cmd_cur_skip_lateral != 0);
  pass_on(hyd::gw, s.cmd_cur_skip_gw != 0);

  for (int p = hyd::surq; p <= std::min(hyd::spare, s.hyd_day.upper(1)); ++p) s.hyd_day(p, in) = 0.0f;
  s.current_hru = hru_before;
}

}  // namespace zelm
