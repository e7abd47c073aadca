// The day's soil carbon trace of HRU 1 under the multi-pool carbon model: one line per soil
// layer in "ravir_profile.txt" and one line in "ravir_daily.txt", the latter with the profile
// totals and the soil water of eleven fixed depth intervals.
#include <algorithm>
#include <array>

#include "io/file_table.hpp"
#include "io/format.hpp"
#include "output/hru_records.hpp"
#include "state/state.hpp"

namespace zelm {
namespace {

constexpr int intervals = 11;
// Interval i runs from bottom(i - 1) (the surface for i = 1) to bottom(i), mm.
constexpr std::array<float, intervals + 1> carbon_profile_bottom_mm = {0.0f,   10.0f,  100.0f, 200.0f, 300.0f, 400.0f,
                                                                 500.0f, 600.0f, 700.0f, 800.0f, 900.0f, 1000.0f};

// A ratio whose denominator an unfilled layer leaves at 0 prints 0 rather than a NaN.
float ratio(float a, float b) { return b > 0.0f ? a / b : 0.0f; }

// Water (mm) and water-filled volume fraction of each interval; layer 1 (the 10 mm surface
// layer) makes interval 1 alone, and every deeper interval takes the overlap-weighted values
// of the layers below layer 1 that it covers.
void soil_water_profile(const State& s, int j, std::array<float, intervals + 1>& carbon_profile_sw_mm,
                        std::array<float, intervals + 1>& carbon_profile_wfsc) {
  carbon_profile_sw_mm.fill(0.0f);
  carbon_profile_wfsc.fill(0.0f);
  const int n = s.hru_layer_count(j);
  if (n < 1) return;
  carbon_profile_sw_mm[1] = s.sol_st(1, j) + s.sol_wilt_mm(1, j);
  carbon_profile_wfsc[1] = ratio(carbon_profile_sw_mm[1], s.sol_ul(1, j) + s.sol_wilt_mm(1, j)) * s.sol_porosity(1, j);
  for (int i = 2; i <= intervals; ++i) {
    const float top = carbon_profile_bottom_mm[static_cast<std::size_t>(i - 1)];
    const float bottom = carbon_profile_bottom_mm[static_cast<std::size_t>(i)];
    float covered = 0.0f, water = 0.0f, volume = 0.0f;
    for (int l = 2; l <= n; ++l) {
      const float t = s.sol_depth_mm(l - 1, j);
      const float b = s.sol_depth_mm(l, j);
      const float overlap = std::min(b, bottom) - std::max(t, top);
      if (overlap <= 0.0f) continue;
      const float held = s.sol_st(l, j) + s.sol_wilt_mm(l, j);
      covered += overlap;
      water += overlap * (held * overlap / (b - t));
      volume += overlap * ratio(held, s.sol_ul(l, j) + s.sol_wilt_mm(l, j)) * s.sol_porosity(l, j);
    }
    if (covered > 0.0f) {
      carbon_profile_sw_mm[static_cast<std::size_t>(i)] = water / covered;
      carbon_profile_wfsc[static_cast<std::size_t>(i)] = volume / covered;
    }
  }
}

// Soil mass of layer l, kg/ha; layer 1 counts as 10 mm thick.
float soil_mass(const State& s, int l, int j) {
  const float solid = 1.0f - s.sol_rock_pct(l, j) / 100.0f;
  if (l == 1) return s.sol_bulk_density(1, j) * 100.0f * 1000.0f * solid;
  return (s.sol_depth_mm(l, j) - s.sol_depth_mm(l - 1, j)) / 1000.0f * 10000.0f * s.sol_bulk_density(l, j) *
         1000.0f * solid;
}

}  // namespace

void write_soil_carbon_lines(State& s) {
  TextOutput* profile = s.files.find_output(FileRole::carbon_profile);
  TextOutput* daily = s.files.find_output(FileRole::carbon_daily);
  if (profile == nullptr || daily == nullptr) return;
  constexpr int j = 1;
  const int n = s.hru_layer_count(j);

  std::array<float, intervals + 1> carbon_profile_sw_mm{}, carbon_profile_wfsc{};
  soil_water_profile(s, j, carbon_profile_sw_mm, carbon_profile_wfsc);

  float mass = 0.0f, cmass = 0.0f, nmass = 0.0f, lsc = 0.0f, lmc = 0.0f, hsc = 0.0f, hpc = 0.0f, bmc = 0.0f,
        mineral_n = 0.0f;
  std::string& p = profile->buffer();
  for (int l = 1; l <= n; ++l) {
    const float m = soil_mass(s, l, j);
    const float c = s.sol_LSC(l, j) + s.sol_LMC(l, j) + s.sol_HPC(l, j) + s.sol_HSC(l, j) + s.sol_BMC(l, j);
    const float nn = s.sol_LSN(l, j) + s.sol_LMN(l, j) + s.sol_HPN(l, j) + s.sol_HSN(l, j) + s.sol_BMN(l, j);
    put_I(p, s.calendar_year, 4);
    put_I(p, s.day_loop_index, 4);
    put_I(p, l, 2);
    put_I(p, j, 8);
    for (float v : {m, c, nn, s.sol_LS(l, j), s.sol_LM(l, j), s.sol_LSC(l, j), s.sol_LMC(l, j), s.sol_HSC(l, j),
                    s.sol_HPC(l, j), s.sol_BMC(l, j), s.sol_LSN(l, j), s.sol_LMN(l, j), s.sol_HPN(l, j),
                    s.sol_HSN(l, j), s.sol_BMN(l, j), s.sol_no3(l, j), s.sol_fop(l, j), s.sol_orgp(l, j),
                    s.sol_actp(l, j), s.sol_stap(l, j), s.sol_solp(l, j)})
      put_F(p, v, 16, 3);
    p.push_back('\n');
    profile->maybe_flush();
    mass += m;
    cmass += c;
    nmass += nn;
    lsc += s.sol_LSC(l, j);
    lmc += s.sol_LMC(l, j);
    hsc += s.sol_HSC(l, j);
    hpc += s.sol_HPC(l, j);
    bmc += s.sol_BMC(l, j);
    mineral_n += s.sol_no3(l, j) + s.sol_nh4(l, j);
  }

  std::string& d = daily->buffer();
  put_I(d, s.calendar_year, 4);
  put_I(d, s.day_loop_index, 4);
  put_I(d, j, 8);
  for (float v : {s.rsdc(j), s.sedc(j), s.percc(j), s.latc(j), s.emitc(j), s.grainc(j), s.surfq_c(j), s.stoverc(j),
                  s.NPPC(j), s.foc(j), s.rspc(j), mass, cmass, nmass, lsc, lmc, hsc, hpc, bmc, 0.42f * s.bio_ms(j),
                  s.rwtf(j), mineral_n, s.wdntl, s.hru_day_et, s.Tillfactor(j)})
    put_F(d, v, 16, 3);
  for (int i = 1; i <= intervals; ++i) put_F(d, carbon_profile_sw_mm[static_cast<std::size_t>(i)], 16, 3);
  for (int i = 1; i <= intervals; ++i) put_F(d, carbon_profile_wfsc[static_cast<std::size_t>(i)], 16, 3);
  d.push_back('\n');
  daily->maybe_flush();
}

}  // namespace zelm
