// The multi-pool soil carbon model: structural and metabolic litter, microbial biomass and
// slow and passive humus, each with its nitrogen, decomposed once a day under the layer's
// temperature, water, depth and tillage; and the carbon and organic N the day's sediment and
// water take from those pools.
#include <algorithm>
#include <cmath>

#include "crop/plant_day.hpp"
#include "crop/soil_carbon.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Moves carbon and nitrogen between the litter, microbial, slow and passive pools of each layer,
// then removes what erosion and water carry off. simulate_soil_carbon_century works out a combined
// rate for the layer, derives five flows from it, cuts them back if mineral nitrogen cannot
// support them, and only then changes the pools. It finishes by refreshing the summary fields,
// such as sol_rsd and sol_fresh_orgn, from the pools. compute_sediment_carbon_century works on the
// same pools: the top layer loses to sediment and runoff, and dissolved microbial carbon is passed
// down layer by layer.
float top_of(const State& s, int k, int j) { return k > 1 ? s.sol_depth_mm(k - 1, j) : 0.0f; }

// Soil mass of layer k, kg/ha; the surface layer counts as 10 mm thick.
float pool_soil_mass(const State& s, int k, int j) {
  const float solid = 1.0f - s.sol_rock_pct(k, j) / 100.0f;
  if (k == 1) return s.sol_bulk_density(1, j) * 100.0f * 1000.0f * solid;
  // A 200 mm layer of density 1.3 without rock weighs 2,600,000 kg/ha.
  return (s.sol_depth_mm(k, j) - top_of(s, k, j)) / 1000.0f * 10000.0f * s.sol_bulk_density(k, j) * 1000.0f *
         solid;
}

// Tillage raises decomposition for 30 days down to the tillage depth.
float tillage_factor(const State& s, int k, int j, bool tilled) {
  if (!tilled) return 1.0f;
  const float depth = s.hru_tillage_depth_mm(j);
  const float top = top_of(s, k, j), bottom = s.sol_depth_mm(k, j);
  if (k == 1 || bottom <= depth) return 1.6f;
  // A layer the tillage cuts through gets the raise in proportion: tilled to 150 mm, a layer from
  // 100 to 300 mm gets 1 + 0.6 * 50 / 200 = 1.15.
  if (top < depth && bottom > top) return 1.0f + 0.6f * (depth - top) / (bottom - top);
  return 1.0f;
}

// One decomposition flow: carbon leaving the source pool, its N, and the N its products need.
struct Flow {
  float c = 0.0f, n = 0.0f, need = 0.0f;
  // Positive when the flow releases mineral nitrogen, negative when its products need more than
  // the source brings.
  float net() const { return n - need; }
};

}  // namespace

float compute_temperature_factor(float t) {
  // Below -5 deg C the power of a negative base has no value; nothing decomposes there.
  if (!(t > -5.0f)) return 0.0f;
  // This exponent, 8/3, is what puts the peak of the curve at 35 deg C; the divisor below scales
  // that peak to 1. At 20 deg C the factor is about 0.57.
  const float q = (-5.0f - 35.0f) / (35.0f - 50.0f);
  const float f = std::pow(t + 5.0f, q) * (50.0f - t) / (std::pow(40.0f, q) * 15.0f);
  return f > 0.0f ? f : 0.0f;
}

void denitrify_layer(State& s, int k, int j, float f, float& result, float air) {
  // Air in the pores shuts the process down steeply: v is 0.5 at 0.04 and only 0.01 at 0.1. The
  // exponential below keeps the loss under the nitrate present for any non-negative rate.
  const float v = 1.0f / (1.0f + std::pow(std::max(0.0f, air) / 0.04f, 5.0f));
  float& no3 = s.sol_no3(k, j);
  const float d = no3 * (1.0f - std::exp(-s.bsn_denit_rate_coef * f * v * s.sol_org_c_pct(k, j)));
  no3 -= d;
  result = d;
}

// Each layer is settled on its own, in a fixed order: denitrification, potential flows, the check
// against mineral nitrogen, mineral N and P, carbon, organic nitrogen, summary fields. Flows are
// computed from the pools as they stand at the start, so no pool may change before all five flows
// are final.
void simulate_soil_carbon_century(State& s) {
  const int j = s.current_hru;
  const bool tilled = s.hru_tillage_flag(j) == 1 && s.hru_tillage_days(j) < 31;
  s.Tillfactor(j) = tilled ? 1.6f : 1.0f;
  const bool counted = s.year_index > s.run_skip_years;
  const float share = s.hru_wshd_frac(j);
  const int layers = std::max(1, s.hru_layer_count(j));

  for (int k = 1; k <= layers; ++k) {
    const float mass = pool_soil_mass(s, k, j);
    // Frozen, dry or massless layers keep their pools and summary fields untouched. The negated
    // tests also skip a layer whose value is not a number, and mass is a divisor further down.
    if (!(s.sol_tmp(k, j) > 0.0f) || !(s.sol_st(k, j) > 0.0f) || !(mass > 0.0f)) continue;
    const float st = s.sol_st(k, j), wilt = s.sol_wilt_mm(k, j);
    // sol_st and sol_ul are measured above the wilting point, so the wilting water is added to
    // both before they are compared.
    const float sat = s.sol_ul(k, j) + wilt;
    const float air = (1.0f - (sat > 0.0f ? (st + wilt) / sat : 1.0f)) * s.sol_porosity(k, j);
    const float fc = s.sol_fc(k, j);
    // A layer at a quarter of field capacity gets 0.1 + 0.9 * 0.5 = 0.55; water above field
    // capacity brings no more than 1.
    const float w = std::clamp(fc > 0.0f ? 0.1f + 0.9f * std::sqrt(st / fc) : 1.0f, 0.05f, 1.0f);
    const float t = tillage_factor(s, k, j, tilled);
    const float f = compute_temperature_factor(s.sol_tmp(k, j));
    // The surface layer is too thin for a depth of its own: it takes layer 2's middle.
    const int m = k == 1 ? std::min(2, layers) : k;
    const float z = (s.sol_depth_mm(m, j) + top_of(s, m, j)) / 2.0f;
    // Decomposition slows with depth: the factor is near 1 at the surface, about 0.67 at 500 mm
    // and 0.2 at 1000 mm.
    const float o = 1.0f - 0.8f * z / (z + std::exp(18.40961f - 0.023683632f * z));
    const float c = std::min(10.0f, std::sqrt(f * w) * 0.9f * o * t);

    float d = 0.0f;
    if (f > 0.0f && air <= 0.1f) denitrify_layer(s, k, j, f, d, air);
    // Measured after denitrification, so that nitrogen lost to the air does not enter the balance
    // that later corrects the organic pools.
    const float n0 = s.sol_no3(k, j) + s.sol_nh4(k, j);
    const float lig = std::min(0.8f, s.sol_ls_lignin(k, j) / (s.sol_LS(k, j) + 1e-5f));

    float ks = 0.0f, km = 0.0f, kb = 0.0f, r = 0.0f, nb = 0.0f, ns = 0.0f, np = 0.0f;
    const float sand = s.sol_sand_pct(k, j), clay = s.sol_clay_pct(k, j);
    if (k == 1) {
      ks = 0.0107f, km = 0.0405f, kb = 0.0164f, r = 0.55f;
      // Nitrogen of the litter in percent of its mass: 20 kg in 2000 kg gives 1. Richer litter
      // yields microbes richer in nitrogen, with nb going from 0.05 to 0.1.
      const float x = (s.sol_LSN(k, j) + s.sol_LMN(k, j)) * 0.1f / (s.sol_rsd(k, j) / 1000.0f + 1e-5f);
      nb = x > 2.0f ? 0.1f : x <= 0.01f ? 0.05f : 1.0f / (20.05f - 5.0251f * x);
      ns = nb / (5.0f * nb + 1.0f);
      np = 0.1f;
    } else {
      ks = 0.0132f, km = 0.0507f, kb = 0.02f * (0.25f + 0.0075f * sand), r = 0.17f + 0.0068f * sand;
      const float x = n0 * 1000.0f / (mass / 1000.0f);
      // The curves meet the constants of the other branch at 7.15, so the ratios do not jump
      // there.
      if (x <= 7.15f) {
        nb = 1.0f / (15.0f - 1.678f * x), ns = 1.0f / (20.0f - 1.119f * x), np = 1.0f / (10.0f - 0.42f * x);
      } else {
        nb = 0.33f, ns = 0.083f, np = 0.143f;
      }
    }
    const float bp = 0.003f + 0.00032f * clay;
    const float sp = std::max(0.001f, 0.05f - 0.00009f * clay);
    // sb and sp together are 0.4 of the slow carbon; the other 0.6 is respired below. Changing one
    // share means changing its partners, or carbon is no longer kept.
    const float sb = 0.4f - sp;

    // Lignin protects the structural litter: a lignin share of 0.3 cuts its rate to 41%.
    const float lk = ks * c * std::exp(-3.0f * lig);
    Flow str{s.sol_LSC(k, j) * lk, s.sol_LSN(k, j) * lk};
    // A metabolic pool without mass keeps its carbon: nothing decomposes from it.
    const bool has_metabolic = s.sol_LM(k, j) > 0.0f;
    Flow met{has_metabolic ? s.sol_LMC(k, j) * km * c : 0.0f, has_metabolic ? s.sol_LMN(k, j) * km * c : 0.0f};
    Flow mic{s.sol_BMC(k, j) * kb * c, s.sol_BMN(k, j) * kb * c};
    Flow slow{s.sol_HSC(k, j) * 0.000548f * c, s.sol_HSN(k, j) * 0.000548f * c};
    Flow pas{s.sol_HPC(k, j) * 0.000012f * c, s.sol_HPN(k, j) * 0.000012f * c};
    // Lignin carbon goes to slow humus and the rest to the microbes, so the structural flow is
    // tracked in two parts whose sum is str.c.
    float sl = lig * str.c, sx = (1.0f - lig) * str.c;

    // Needs depend on the carbon flows, so they are computed once for the potential flows and
    // again after any cut.
    auto set_needs = [&] {
      str.need = 0.45f * sx * nb + 0.7f * sl * ns;
      met.need = 0.45f * met.c * nb;
      mic.need = bp * mic.c * np + (1.0f - bp - r) * mic.c * ns;
      slow.need = sb * slow.c * nb + sp * slow.c * np;
      pas.need = 0.45f * pas.c * nb;
    };
    set_needs();
    Flow* flows[] = {&str, &met, &mic, &slow, &pas};
    float surplus = 0.0f, shortfall = 0.0f;
    for (const Flow* fl : flows) (fl->net() > 0.0f ? surplus : shortfall) += std::abs(fl->net());
    const float available = std::max(1e-5f, s.sol_no3(k, j) + s.sol_nh4(k, j) + surplus);
    if (available < shortfall) {
      // Only flows that need nitrogen are cut; those that release it run in full. With 2 kg
      // available for a shortfall of 4, carbon and nitrogen of the needy flows are halved, and sl
      // and sx with them.
      const float by = available / shortfall;
      for (Flow* fl : flows) {
        if (fl->net() > 0.0f) continue;
        fl->c *= by;
        fl->n *= by;
        if (fl == &str) sl *= by, sx *= by;
      }
      set_needs();
    }
    float net = 0.0f;
    for (const Flow* fl : flows) net += fl->net();
    if (net > 0.0f) {
      // A net release goes to ammonium, which the next steps leave alone.
      s.sol_nh4(k, j) += net;
    } else if (s.sol_no3(k, j) + net >= 0.0f) {
      s.sol_no3(k, j) += net;
    } else {
      // Immobilisation draws on the nitrate only.
      net = -s.sol_no3(k, j);
      s.sol_no3(k, j) = 1e-10f;
    }

    const float orgp = s.sol_orgp(k, j), fop = s.sol_fop(k, j);
    // Humus P follows the nitrogen share leaving slow and passive humus, raised by 1.4 and capped
    // at the pool itself.
    const float hp = std::min(orgp, 1.4f * (slow.n + pas.n) / (s.sol_HSN(k, j) + s.sol_HPN(k, j) + 1e-6f) * orgp);
    const float fp = std::min(1.0f, (met.c + str.c) / (s.sol_LSC(k, j) + s.sol_LMC(k, j) + 1e-6f)) * fop;
    s.sol_fop(k, j) -= fp;
    // Of the P freed from fresh residue, 0.8 becomes soluble and 0.2 joins the humus, so the three
    // P pools keep their total.
    s.sol_solp(k, j) += hp + 0.8f * fp;
    s.sol_orgp(k, j) += 0.2f * fp - hp;

    // The structural litter loses the lignin carbon it can give plus the non-lignin flow, and
    // its mass the same carbon at 0.42 of the mass.
    const float sl_taken = std::min(s.sol_ls_lignin_c(k, j), sl);
    const float str_taken = std::min(s.sol_LSC(k, j), sl_taken + sx);
    s.sol_LSC(k, j) = std::max(1e-10f, s.sol_LSC(k, j) - str_taken);
    s.sol_ls_lignin_c(k, j) = std::max(1e-10f, s.sol_ls_lignin_c(k, j) - sl_taken);
    s.sol_ls_nonlignin_c(k, j) = std::max(1e-10f, s.sol_ls_nonlignin_c(k, j) - sx);
    s.sol_LS(k, j) = std::max(1e-10f, s.sol_LS(k, j) - str_taken / 0.42f);
    s.sol_ls_lignin(k, j) = std::max(1e-10f, s.sol_ls_lignin(k, j) - sl_taken / 0.42f);
    float met_taken = 0.0f;
    if (has_metabolic) {
      met_taken = std::min(s.sol_LMC(k, j), met.c);
      // The carbon content is read before either pool shrinks. Its lower limit of 0.42 keeps a
      // carbon-poor pool from losing mass out of proportion to its carbon.
      const float c_per_mass = std::max(0.42f, s.sol_LMC(k, j) / s.sol_LM(k, j));
      s.sol_LMC(k, j) -= met_taken;
      s.sol_LM(k, j) -= met_taken / c_per_mass;
    }

    const float to_mic = 0.45f * pas.c + sb * slow.c + 0.45f * (sx + met_taken);
    const float to_slow = 0.7f * sl_taken + (1.0f - bp - r) * mic.c;
    const float to_pas = sp * slow.c + bp * mic.c;
    s.sol_BMC(k, j) += to_mic - mic.c;
    s.sol_HSC(k, j) += to_slow - slow.c;
    s.sol_HPC(k, j) += to_pas - pas.c;
    // Respired shares complete those passed on: of 100 kg metabolic carbon, 45 become microbes and
    // 55 leave here. The same holds for each flow, so a changed share above must be matched in
    // this sum.
    s.rspc(j) +=
        0.3f * sl_taken + 0.55f * (met_taken + sx) + r * mic.c + 0.6f * slow.c + 0.55f * pas.c;

    // Net N leaving each pool; what the mineral pools did not take up or give is spread over
    // the pools in proportion to their flows, so that organic plus mineral N is kept.
    const float out_s = str.n, out_m = met.n;
    const float out_b = mic.n - nb * to_mic, out_h = slow.n - ns * to_slow, out_p = pas.n - np * to_pas;
    // Positive when the mineral pools lost nitrogen, which the organic pools must then have
    // gained.
    const float mineral_change = n0 - s.sol_no3(k, j) - s.sol_nh4(k, j);
    // Spreads the mismatch by flow size. If two pools lose 3 and -1 while minerals gain 1, the sum
    // is 1 and e is 1 / 4; the pools change by -2.25 and +1.25, together the -1 that balances the
    // minerals.
    const float e = (out_s + out_m + out_b + out_h + out_p + mineral_change) /
                    (std::abs(out_s) + std::abs(out_m) + std::abs(out_b) + std::abs(out_h) + std::abs(out_p) + 1e-10f);
    const float lsn = s.sol_LSN(k, j) - out_s + std::abs(out_s) * e;
    const float lmn = s.sol_LMN(k, j) - out_m + std::abs(out_m) * e;
    s.sol_LSN(k, j) = std::max(0.001f, lsn);
    s.sol_LMN(k, j) = std::max(0.001f, lmn);
    // Lifting a litter pool to its floor creates nitrogen; the amount is recorded here so that a
    // nitrogen balance can account for it.
    s.hru_day_litter_floor_n += (s.sol_LSN(k, j) - lsn) + (s.sol_LMN(k, j) - lmn);
    s.sol_BMN(k, j) += -out_b + std::abs(out_b) * e;
    s.sol_HSN(k, j) += -out_h + std::abs(out_h) * e;
    s.sol_HPN(k, j) += -out_p + std::abs(out_p) * e;

    s.sol_rsd(k, j) = s.sol_LS(k, j) + s.sol_LM(k, j);
    s.sol_fresh_orgn(k, j) = s.sol_LSN(k, j) + s.sol_LMN(k, j);
    s.sol_active_orgn(k, j) = s.sol_HSN(k, j);
    s.sol_stable_orgn(k, j) = s.sol_HPN(k, j);
    // Refreshed last, so the denitrification above works with the carbon percentage left by the
    // previous update.
    s.sol_org_c_pct(k, j) =
        (s.sol_LSC(k, j) + s.sol_LMC(k, j) + s.sol_HSC(k, j) + s.sol_HPC(k, j) + s.sol_BMC(k, j)) * 100.0f / mass;

    if (counted) {
      s.hru_day_humus_orgn_min += net;
      add_to_sum(s, s.wshd_humus_orgn_min, net * share);
      s.hru_day_active_stable_orgn += slow.n;
      add_to_sum(s, s.wshd_active_stable_orgn, slow.n * share);
      s.hru_day_humus_orgp_min += hp;
      add_to_sum(s, s.wshd_humus_orgp_min, hp * share);
      s.hru_day_fresh_orgn_min += str.n + met.n;
      add_to_sum(s, s.wshd_fresh_orgn_min, (str.n + met.n) * share);
      s.hru_day_fresh_orgp_min += fp;
      add_to_sum(s, s.wshd_fresh_orgp_min, fp * share);
      s.wdntl += d;
      add_to_sum(s, s.wshd_denitrification, d * share);
    }
  }
}

// Nitrogen leaves by an enriched concentration, carbon by the plain fraction of soil eroded, so
// the two are reduced by different factors. Dissolved microbial carbon follows, first from the top
// layer and then down the profile. The water flows and sediment yield of the day must already be
// known.
void compute_sediment_carbon_century(State& s) {
  const int j = s.current_hru;
  const float sed = s.hru_sed_yield(j), area = s.hru_area_ha(j);
  const float bd = s.sol_bulk_density(1, j), z = s.sol_depth_mm(1, j);
  const float q = s.hru_surq_gen(j);

  const float n1 = s.sol_LSN(1, j) + s.sol_LMN(1, j) + s.sol_HPN(1, j) + s.sol_HSN(1, j);
  const float er = s.hru_n_enrich_ratio(j) > 0.001f ? s.hru_n_enrich_ratio(j) : s.hru_day_enrich_ratio;
  float& orgn = s.hru_orgn(j);
  orgn = bd * z > 0.0f && area > 0.0f ? 0.001f * (er * n1 / (bd * z / 100.0f)) * sed / area : 0.0f;
  // The sediment takes no more N than the four pools hold.
  orgn = std::min(orgn, std::max(0.0f, n1));
  if (n1 > 1e-6f) {
    // One common factor keeps the proportions between the four pools.
    const float keep = std::max(0.0f, 1.0f - orgn / n1);
    s.sol_LSN(1, j) *= keep;
    s.sol_HPN(1, j) *= keep;
    s.sol_LMN(1, j) *= keep;
    s.sol_HSN(1, j) *= keep;
  }
  if (s.year_index > s.run_skip_years) add_to_sum(s, s.wshd_soil_orgn_sed, orgn * s.hru_wshd_frac(j));

  const float soil_t = z / 1000.0f * 10000.0f * bd * 1000.0f * (1.0f - s.sol_rock_pct(1, j) / 100.0f) / 1000.0f;
  // Fraction of the top layer carried away: 13 t/ha out of a layer of 130 t/ha gives 0.1. The cap
  // leaves at least a tenth in place.
  const float f = soil_t > 0.0f && area > 0.0f ? std::min(0.9f, sed / area / soil_t) : 0.0f;
  // Summed before the pools are reduced, because the sediment load below is a fraction of the
  // original carbon.
  const float c0 = s.sol_LSC(1, j) + s.sol_LMC(1, j) + s.sol_HSC(1, j) + s.sol_HPC(1, j);
  for (auto* a : {&s.sol_LS, &s.sol_LM, &s.sol_LSC, &s.sol_LMC, &s.sol_HSC, &s.sol_HPC, &s.sol_ls_lignin,
                  &s.sol_ls_lignin_c})
    (*a)(1, j) *= 1.0f - f;
  // Taken as the difference, so that lignin and non-lignin carbon still add up to the structural
  // carbon.
  s.sol_ls_nonlignin_c(1, j) = s.sol_LSC(1, j) - s.sol_ls_lignin_c(1, j);

  // Dissolved carbon comes from the microbial pool; it sorbs to the layer's organic carbon.
  const float p1 = s.sol_perc(1, j), l1 = s.sol_latq(1, j);
  float perc1 = 0.0f, surface_lateral = 0.0f, bound = 0.0f;
  float& bmc = s.sol_BMC(1, j);
  if (bmc > 0.01f) {
    const float sorbed = 1000.0f * 0.0001f * (c0 * (1.0f - f) + bmc);
    float capacity = s.sol_porosity(1, j) * z - s.sol_wilt_mm(1, j);
    if (capacity <= 0.0f) capacity = 0.01f;
    const float water = q + p1 + l1;
    if (water > 1e-10f) {
      // More water flushes more, while pore capacity and sorption hold back: water equal to their
      // sum removes 63% of the pool.
      const float leaving = (1.0f - std::exp(-water / (capacity + sorbed))) * bmc;
      bmc -= leaving;
      // Runoff and lateral flow carry half the concentration of percolation. With 6 kg leaving, q
      // + l1 = 4 and p1 = 1, conc is 2: percolation takes 2 and the surface side 4, which accounts
      // for all of it.
      const float conc = leaving / (0.5f * (q + l1) + p1);
      perc1 = conc * p1;
      surface_lateral = 0.5f * conc * (q + l1);
      if (f > 0.0f) bound = f * (sorbed * bmc) / (capacity + sorbed);
    }
  }
  // The small term avoids a division by zero on a day without runoff or lateral flow.
  s.surfq_c(j) = q / (q + l1 + 1e-6f) * surface_lateral;
  float lateral = l1 / (q + l1 + 1e-6f) * surface_lateral;
  bmc -= bound;
  s.sedc(j) = f * c0 + bound;

  float incoming = perc1, percolated = 0.0f;
  const int layers = std::max(1, s.hru_layer_count(j));
  for (int k = 2; k <= layers; ++k) {
    const float y = incoming + s.sol_BMC(k, j);
    const float ck = s.sol_LSC(k, j) + s.sol_LMC(k, j) + s.sol_HPC(k, j) + s.sol_HSC(k, j);
    const float pk = s.sol_perc(k, j), lk = s.sol_latq(k, j);
    float leaving = 0.0f;
    // Without moving water, or with hardly any carbon, the layer keeps everything that arrived
    // from above.
    if (y >= 0.01f && pk + lk > 0.0f) {
      // Soil data whose pores hold no more than the wilting water get the surface layer's least capacity.
      float capacity = s.sol_porosity(k, j) * (s.sol_depth_mm(k, j) - s.sol_depth_mm(k - 1, j)) - s.sol_wilt_mm(k, j);
      if (capacity <= 0.0f) capacity = 0.01f;
      leaving = (1.0f - std::exp(-(pk + lk) / (capacity + 1000.0f * 0.0001f * ck))) * y;
    }
    s.sol_BMC(k, j) = y - leaving;
    const float side = lk / (pk + lk + 1e-6f) * leaving;
    lateral += side;
    percolated += leaving - side;
    // What percolates here is the input of the next layer, so the layers must be visited from the
    // top down.
    incoming = leaving - side;
  }
  s.latc(j) = lateral;
  s.percc(j) = percolated;
}

}  // namespace zelm
