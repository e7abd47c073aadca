// Edge-of-field practices on an HRU's loads of the day: filter strips, the riparian buffer,
// the grassed waterway, the generic removal practice and the concentration caps.
#include "land/edge_of_field.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "route/channel_hydraulics.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

float percent(float x) { return std::clamp(x, 0.0f, 100.0f); }

// Takes `removed` tonnes from the sediment classes, coarsest aggregates first.
void remove_from_classes(State& s, int j, float removed) {
  float* const order[] = {&s.hru_sed_lag(j), &s.hru_sed_sand(j), &s.hru_sed_smag(j), &s.hru_sed_silt(j),
                          &s.hru_sed_clay(j)};
  for (float* c : order) {
    const float take = std::min(*c, removed);
    *c -= take;
    removed -= take;
    *c = std::max(0.0f, *c);
  }
}

// The organic N of the day that came with lateral and groundwater flow is no surface load:
// the surface practices scale only the rest.
void scale_surface_orgn(State& s, int j, float keep) {
  const float lateral = std::clamp(s.hru_day_latgw_orgn, 0.0f, std::max(0.0f, s.hru_orgn(j)));
  s.hru_orgn(j) = lateral + (s.hru_orgn(j) - lateral) * keep;
}

int pesticides_in_use(const State& s) { return std::min(s.pst_used_count, s.hru_pest_surq.upper(1)); }

void scale_pesticides(State& s, int j, float surq_keep, float sed_keep) {
  if (s.hru_pest_flag(j) != 1) return;
  for (int k = 1; k <= pesticides_in_use(s); ++k) {
    s.hru_pest_surq(k, j) *= surq_keep;
    s.hru_pest_sed(k, j) *= sed_keep;
  }
}

void scale_bacteria(State& s, float surq_keep, float sed_keep) {
  s.hru_day_bactp_surq *= surq_keep;
  s.hru_day_bactlp_surq *= surq_keep;
  s.hru_day_bactp_sed *= sed_keep;
  s.hru_day_bactlp_sed *= sed_keep;
}

// Scales a group of loads so that their summed concentration (sum x f) is at most `cap`,
// each in proportion to its share.
void cap_group(float f, float cap, std::initializer_list<float*> loads) {
  if (cap <= 0.0f) return;
  float sum = 0.0f;
  for (float* v : loads) sum += std::max(0.0f, *v);
  const float conc = sum * f;
  if (conc <= cap) return;
  const float keep = cap / conc;
  for (float* v : loads) *v = std::max(0.0f, *v) * keep;
}

}  // namespace

void apply_filter_strip(State& s) {
  const int j = s.current_hru;
  const float q = s.hru_surq_gen(j);
  const float area = s.hru_area_ha(j);
  const float ratio = s.hru_filter_area_ratio(j);
  // Without a strip area (a ratio of 0) there is no strip to pass.
  if (q <= 0.0001f || area <= 0.0f || ratio <= 0.0f) return;
  const float cf = s.hru_filter_conc_frac(j);
  const float ch = s.hru_filter_chan_frac(j);
  const float y = s.hru_sed_yield(j);

  const float strip[2] = {0.9f * area / ratio, 0.1f * area / ratio};
  const float drains[2] = {(1.0f - cf) * area, (1.0f - ch) * cf * area};
  const float ln_ksat = std::log(s.sol_ksat(1, j));
  float r[2] = {}, sr[2] = {};
  for (int k = 0; k < 2; ++k) {
    if (drains[k] <= 0.0f) continue;  // no weight in the HRU's reduction
    const float runoff_load = drains[k] / strip[k] * q;
    const float sed_load = (y / area * 1000.0f * drains[k]) / (strip[k] * 10000.0f);
    r[k] = percent(75.8f - 10.8f * std::log(runoff_load) + 25.9f * ln_ksat);
    sr[k] = percent(79.0f - 1.04f * sed_load + 0.213f * r[k]);
  }
  const auto weighted = [&](float a, float b) { return (a * drains[0] + b * drains[1]) / area; };
  const float rt = weighted(r[0], r[1]);
  const float srt = weighted(sr[0], sr[1]);

  const float removed = y * srt / 100.0f;
  s.hru_sed_yield(j) = std::max(0.0f, y - removed);
  remove_from_classes(s, j, removed);

  const auto section = [&](auto reduction) {
    return weighted(percent(reduction(sr[0], r[0])), percent(reduction(sr[1], r[1])));
  };
  const float on = section([](float srk, float) { return 0.036f * std::pow(srk, 1.69f); });
  const float pp = section([](float srk, float) { return 0.903f * srk; });
  const float no = section([](float, float rk) { return 0.584f * rk + 39.4f; });
  const float sp = section([](float, float rk) { return 0.51f * rk + 29.3f; });
  scale_surface_orgn(s, j, 1.0f - on / 100.0f);
  s.hru_sed_minp_act(j) *= 1.0f - pp / 100.0f;
  s.hru_sed_minp_sta(j) *= 1.0f - pp / 100.0f;
  s.hru_orgp(j) *= 1.0f - pp / 100.0f;
  s.hru_no3_surq(j) *= 1.0f - no / 100.0f;
  s.hru_solp_surq(j) *= 1.0f - sp / 100.0f;

  scale_pesticides(s, j, 1.0f - rt / 100.0f, 1.0f - srt / 100.0f);
  scale_bacteria(s, 1.0f - rt / 100.0f, 1.0f - srt / 100.0f);
}

void trap_in_filter_strip(State& s) {
  const int j = s.current_hru;
  const float keep = 1.0f - s.hru_filter_trap_eff(j);
  const float b = s.hru_filter_bact_pass(j);
  scale_bacteria(s, b, b);
  scale_surface_orgn(s, j, keep);
  for (float* v : {&s.hru_no3_surq(j), &s.hru_orgp(j), &s.hru_sed_minp_act(j), &s.hru_sed_minp_sta(j),
                   &s.hru_solp_surq(j), &s.hru_sed_yield(j), &s.hru_sed_sand(j), &s.hru_sed_silt(j),
                   &s.hru_sed_clay(j), &s.hru_sed_smag(j), &s.hru_sed_lag(j)})
    *v *= keep;
  scale_pesticides(s, j, keep, keep);
}

void apply_riparian_buffer_no3_removal(State& s) {
  const int j = s.current_hru;
  // Beyond about 48.5 m the fitted line passes 100 %: a buffer removes at most all.
  const float removal = percent(2.1661f * s.hru_filter_width_m(j) - 5.1302f);
  s.hru_no3_latq(j) *= 1.0f - removal / 100.0f;
  s.hru_no3_gw(j) *= 1.0f - removal / 100.0f;
}

void route_grassed_waterway(State& s) {
  const int j = s.current_hru;
  const float surq = s.hru_surq_gen(j);
  if (surq <= 0.001f) return;
  const float* rating = &s.hru_waterway_rating(1, j);  // rating[k - 1] is value k
  const float full_area = rating[0], full_flow = rating[4], bottom = rating[5], celerity = rating[8];
  const float full_depth = s.hru_waterway_depth(j);

  const float volume = surq * 1000.0f * s.hru_area_km2(j);
  const float mean_rate = volume / 10800.0f;
  s.peak_rate = 2.0f * mean_rate / (1.5f * s.hru_waterway_tc(j));

  float area = 0.0f, depth = 0.0f, flow = 0.0f;
  if (s.peak_rate > full_flow) {
    area = full_area;
    depth = full_depth;
    flow = full_flow;
  } else if (s.peak_rate > 0.0f) {
    // The peak is within bankfull, so the flow reaches it by the bankfull depth; the bound
    // only stops a search that could never end.
    const int steps = static_cast<int>(full_depth / 0.01f) + 2;
    for (int k = 0; k < steps && flow < s.peak_rate; ++k) {
      depth += 0.01f;
      area = (8.0f * depth + bottom) * depth;
      const float radius = area / (2.0f * depth * 8.062258f + bottom);
      flow = compute_manning_flow(area, radius, s.hru_waterway_n(j), s.hru_waterway_slope(j));
    }
    if (flow < s.peak_rate) {
      area = full_area;
      depth = full_depth;
      flow = full_flow;
    }
  }
  s.rch_day_flow_rate = flow;
  s.rch_day_flow_area = area;
  s.rch_day_flow_depth = depth;

  // The grass above the water filters; a vanishing strip of it filters nothing.
  float filter_area = (full_depth - depth) * 8.06f * s.hru_waterway_length(j) * 1000.0f;
  float sed = s.hru_sed_yield(j);
  float r = 0.0f, sr = 0.0f;
  if (filter_area > 1e-6f) {
    filter_area *= 0.2f;
    const float runoff_load = surq * s.hru_area_km2(j) * 1e6f / filter_area;
    const float sed_load = 1000.0f * sed / filter_area;
    r = percent(95.6f - 10.79f * std::log(runoff_load));
    sr = percent(79.0f - 1.04f * sed_load + 0.213f * r);
  }
  sed *= 1.0f - sr / 100.0f;

  const float velocity = area > 0.0001f ? std::min(s.peak_rate / area, celerity) : 0.001f;
  float dep = 0.0f;
  if (mean_rate > 0.0001f)
    dep = std::clamp(volume * (sed / volume - s.hru_waterway_sed_coef(j) * std::pow(velocity, 1.5f)), 0.0f, sed);
  sed -= dep;

  if (s.hru_sed_yield(j) < 0.0001f) s.hru_sed_yield(j) = 0.0001f;
  const float f = sed / s.hru_sed_yield(j);
  const float removed = (1.0f - f) * s.hru_sed_yield(j);
  s.hru_sed_yield(j) *= f;
  s.hru_sed_minp_sta(j) *= f;
  s.hru_sed_minp_act(j) *= f;
  s.hru_orgp(j) *= f;
  scale_surface_orgn(s, j, f);
  s.hru_solp_surq(j) *= 1.0f - r / 100.0f;
  s.hru_no3_surq(j) *= 1.0f - r / 100.0f;
  remove_from_classes(s, j, removed);
  scale_pesticides(s, j, 1.0f - r / 100.0f, 1.0f - sr / 100.0f);
  scale_bacteria(s, 1.0f - r / 100.0f, f);
}

void apply_user_bmp_removal(State& s) {
  const int j = s.current_hru;
  const auto keep = [](float pct) { return 1.0f - pct / 100.0f; };
  const float partp = keep(s.hru_practice_partp_pct(j));
  s.hru_sed_minp_act(j) *= partp;
  s.hru_sed_minp_sta(j) *= partp;
  s.hru_orgp(j) *= partp;
  s.hru_sed_yield(j) *= keep(s.hru_practice_sed_pct(j));
  const float solp = keep(s.hru_practice_solp_pct(j));
  s.hru_solp_gw(j) *= solp;
  s.hru_solp_surq(j) *= solp;
  s.hru_orgn(j) *= keep(s.hru_practice_orgn_pct(j));
  const float no3 = keep(s.hru_practice_no3_pct(j));
  s.hru_no3_surq(j) *= no3;
  s.hru_no3_latq(j) *= no3;
  s.hru_no3_gw(j) *= no3;
  const float bact = keep(s.hru_practice_bact_pct(j));
  scale_bacteria(s, bact, bact);
}

void cap_hru_loads_at_concentration(State& s) {
  const int j = s.current_hru;
  if (s.hru_wyld(j) <= 0.1f) return;
  const float f = 100.0f / s.hru_wyld(j);  // kg/ha x f = mg/L in the water yield
  const float area = s.hru_area_ha(j);
  // Every concentration is taken before any cap acts. A maximum of 0 is no cap: a user
  // capping only the sediment keeps the nutrients.
  const float sed_conc = area > 0.0f ? f * 1000.0f * s.hru_sed_yield(j) / area : 0.0f;
  const float orgn_conc = s.hru_orgn(j) * f;
  if (s.hru_sed_conc_max(j) > 0.0f && sed_conc > s.hru_sed_conc_max(j))
    s.hru_sed_yield(j) = s.hru_sed_conc_max(j) * area / f / 1000.0f;
  cap_group(f, s.hru_no3_conc_max(j), {&s.hru_no3_surq(j), &s.hru_no3_latq(j), &s.hru_no3_gw(j)});
  cap_group(f, s.hru_solp_conc_max(j), {&s.hru_solp_surq(j), &s.hru_solp_gw(j)});
  if (s.hru_orgn_conc_max(j) > 0.0f && orgn_conc > s.hru_orgn_conc_max(j)) s.hru_orgn(j) = s.hru_orgn_conc_max(j) / f;
  cap_group(f, s.hru_sedp_conc_max(j), {&s.hru_orgp(j), &s.hru_sed_minp_act(j), &s.hru_sed_minp_sta(j)});
}

}  // namespace zelm
