// Soil carbon and nitrogen model 1: humus held as an organic carbon percentage, residue and
// manure humified in proportion to how far the layer is from its carbon saturation, limited
// by the mineral N and P at hand.
#include <algorithm>
#include <cmath>

#include "crop/plant_day.hpp"
#include "crop/soil_carbon.hpp"
#include "crop/soil_nutrients.hpp"
#include "io/file_table.hpp"
#include "io/format.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// A source without the nutrient stands for an endless C:nutrient ratio.
constexpr float no_nutrient_ratio = 1e10f;

float ratio_or_endless(float c, float nutrient) { return nutrient > 0.0f ? c / nutrient : no_nutrient_ratio; }

// The body of limit_decomposition_by_nitrogen on nutrient-per-carbon values, so that a source
// or a humus without the nutrient needs no division by zero.
float limit_by_supply(float& x, float per_c_source, float per_c_new, float h, float& frac, float pool, float avail,
                      float cf) {
  // Net nutrient per unit of carbon decomposed: what the source holds less what the humified share
  // h locks into new humus. Below zero, decomposition draws on the mineral pool.
  const float b = per_c_source - h * per_c_new;
  const float n = x * cf * b;
  const float have = std::max(0.0f, avail);
  float result = n;
  if (!(b >= 0.0f) && !(have > std::abs(n))) {
    // Cuts x until its demand equals the supply. With x = 10, cf = 1, b = -0.05 and avail = 0.2
    // the demand is 0.5, so x drops to 4 and the result is -0.2. x belongs to the caller, so a
    // later call starts from the reduced value.
    x = -have / cf / b;
    result = -have;
  }
  frac = pool > 0.0f ? x / pool : 0.0f;
  return result;
}

// A negative release is taken from the ammonium first, the rest from the nitrate.
void add_mineral_n(State& s, int k, int j, float n) {
  float& nh4 = s.sol_nh4(k, j);
  if (n >= 0.0f) {
    nh4 += n;
    return;
  }
  if (nh4 >= -n) {
    nh4 += n;
    return;
  }
  // Must run before the ammonium is zeroed, since nh4 + n is the part still owed: with 2 of
  // ammonium and n = -5 the nitrate loses 3.
  s.sol_no3(k, j) += nh4 + n;
  nh4 = 0.0f;
}

void floor_at(float& v, float least) {
  if (v < least) v = least;
}

}  // namespace

// a rises from 0 in dry soil to 0.4 at wilting point and 1 at field capacity, where it stays. The
// curve then gives about 0.09 at a = 0.4 and 1 at a = 1. All three arguments must include the
// water held below wilting point.
float compute_water_factor(float fc, float sw, float wp) {
  float a = 1.0f;
  if (wp >= sw)
    a = wp > 0.0f ? 0.4f * sw / wp : 0.0f;
  else if (sw <= fc)
    a = fc > wp ? 0.4f + 0.6f * (sw - wp) / (fc - wp) : 1.0f;
  return std::pow(a, 4.0f) * (1.0f + 4.0f * (1.0f - a));
}

float compute_oxygen_factor(float air, float porosity) {
  float b = 0.0f;
  if (air < 0.1f)
    b = 0.2f * air / 0.1f;
  else
    b = porosity > 0.1f ? 0.2f + 0.8f * (air - 0.1f) / (porosity - 0.1f) : 0.2f;
  return 0.5f * b / (b + std::exp(-20.0f * b)) + 0.5f;
}

// The humified share grows from 0.09 without clay towards 0.18; 20 percent clay gives about 0.15.
// The sixth power matters only near saturation: half of ocmax costs 1.6 percent of the share,
// ocmax itself all of it.
float compute_clay_partition(float clay, float oc, float ocmax) {
  const float c = 0.09f + 0.09f * (1.0f - std::exp(-5.5f * clay / 100.0f));
  if (oc > ocmax || ocmax <= 0.0f) return 0.0f;
  return c * (1.0f - std::pow(oc / ocmax, 6.0f));
}

// New humus has a C:N of 8.5 from nitrogen-rich sources and up to 14 from poor ones. Ample nitrate
// halves the rise, so a very poor source then gives 11.25.
float compute_humus_cn_ratio(float no3, float mass, float cn, float ref) {
  const float conc = mass > 0.0f ? no3 / mass / 0.000008f : 0.0f;
  return 8.5f + 5.5f * (1.0f - 1.0f / (1.0f + std::pow(cn / ref, 3.0f))) * (0.5f / (1.0f + std::pow(conc, 3.0f)) + 0.5f);
}

float linear_factor(float clay) { return 0.0375f * clay + 2.11f; }

// Lowers the stored factor as well as returning the multiplier, so a second call on one day would
// decay it twice. At saturation an f of 1 becomes 0.98 and 1.98 is returned.
float decrement_by_ratio(float& f, float sw, float ul) {
  const float wet = ul > 0.0f ? sw / ul : 0.0f;
  f = std::max(0.0f, f * (1.0f - 0.02f * wet));
  return 1.0f + f;
}

// c is the humus carbon mass, so the result is a mass per day. At half of ocmax the square root
// slows the decay to 0.71 of the full rate.
float daily_rate_from_annual(float oc, float ocmax, float rate, float t, float e, float c) {
  if (!(oc > 0.0f) || !(ocmax > 0.0f)) return 0.0f;
  return rate / 365.0f * std::sqrt(oc / ocmax) * t * e * c;
}

float limit_decomposition_by_nitrogen(float& x, float cnsrc, float cnnew, float h, float& frac, float pool,
                                      float avail, float cf) {
  return limit_by_supply(x, cnsrc != 0.0f ? 1.0f / cnsrc : 0.0f, cnnew != 0.0f ? 1.0f / cnnew : 0.0f, h, frac,
                         pool, avail, cf);
}

void simulate_soil_carbon_model1(State& s) {
  const int j = s.current_hru;
  // Cleared before the early return, so an HRU whose top layer has no organic carbon reports zero
  // instead of yesterday's totals.
  s.hru_cmup_kgha(j) = 0.0f;
  s.hru_cmtot_kgha(j) = 0.0f;
  if (!(s.sol_org_c_pct(1, j) > 0.0f)) return;
  const bool counted = s.year_index > s.run_skip_years;
  const float share = s.hru_wshd_frac(j);
  const int n = std::max(1, s.hru_layer_count(j));
  float sum_humus = 0.0f, sum_rsd = 0.0f, sum_manure = 0.0f;

  for (int k = 1; k <= n; ++k) {
    // The surface layer is too thin to have a climate of its own: it takes layer 2's.
    const int c = k == 1 ? std::min(2, n) : k;
    const float mass = layer_soil_mass_kgha(s, k, j);
    float humus_c = s.sol_org_c_pct(k, j) / 100.0f * mass;
    if (mass > 0.0f && s.sol_tmp(c, j) > 0.0f && s.sol_st(c, j) > 0.0f) {
      const float wilt = s.sol_wilt_mm(c, j);
      // The stored water, capacity and field capacity are counted from wilting point; adding wilt
      // back gives the totals that the water factor compares.
      const float sat = s.sol_ul(c, j) + wilt;
      const float sw = s.sol_st(c, j) + wilt;
      const float por = s.sol_porosity(c, j);
      const float air = (1.0f - (sat > 0.0f ? sw / sat : 1.0f)) * por;
      const float w = compute_water_factor(s.sol_fc(c, j) + wilt, sw, wilt) * compute_oxygen_factor(air, por);
      const float tf = compute_temperature_factor(s.sol_tmp(c, j));
      const float e = std::clamp(std::pow(tf * w, s.hru_cm1_env_exp(j)), 0.0f, 1.0f);

      // Runs before mineral_n is read, so that nitrogen lost here is not offered to the
      // decomposers as well.
      if (tf > 0.0f && air <= 0.1f) {
        float d = 0.0f;
        denitrify_layer(s, k, j, tf, d, air);
        s.wdntl += d;
        if (counted) add_to_sum(s, s.wshd_denitrification, d * share);
      }

      const float t = decrement_by_ratio(s.sol_till_factor(k, j), sw, sat);
      const float oc = s.sol_org_c_pct(k, j);
      const float ocmax = linear_factor(s.sol_clay_pct(k, j));
      const float decay = daily_rate_from_annual(oc, ocmax, s.hru_cm1_decay_rate(j), t, e, humus_c);
      const float humus_n = mass * s.sol_org_n_pct(k, j) / 100.0f;
      // Humus N and P per unit of humus carbon (the inverse C:N and C:P ratios).
      const float humus_n_per_c = humus_c > 0.0f ? humus_n / humus_c : 0.0f;
      const float humus_p_per_c = humus_c > 0.0f ? s.sol_orgp(k, j) / humus_c : 0.0f;
      const float mineral_n = s.sol_no3(k, j) + s.sol_nh4(k, j);
      const float solp = s.sol_solp(k, j);
      const float clay_share = compute_clay_partition(s.sol_clay_pct(k, j), oc, ocmax);

      // These defaults hold for a layer without residue: nothing decomposes, and the nonzero hn
      // keeps the later division by it defined.
      float x = 0.0f, nr = 0.0f, pr = 0.0f, fr = 0.0f, h = 0.0f, hn = 1000.0f;
      const float rsd = s.sol_rsd(k, j);
      if (rsd > 1e-5f) {
        x = e * 0.05f * rsd;
        h = clay_share * s.hru_cm1_partition_mult(j);
        const float rc = 0.43f * rsd;
        const float cn = ratio_or_endless(rc, s.sol_fresh_orgn(k, j));
        hn = compute_humus_cn_ratio(s.sol_no3(k, j), mass, cn, 110.0f);
        const float n_per_c = s.sol_fresh_orgn(k, j) / rc;
        const float p_per_c = s.sol_fop(k, j) / rc;
        float fn = 0.0f, fp = 0.0f;
        // Nitrogen limits x first and phosphorus then works on the reduced x, so the scarcer of
        // the two decides.
        nr = limit_by_supply(x, n_per_c, 1.0f / hn, h, fn, rsd, mineral_n, 0.43f);
        pr = limit_by_supply(x, p_per_c, humus_p_per_c, h, fp, rsd, solp, 0.43f);
        fr = fn;
        if (fp < fn) {
          fr = fp;
          // Phosphorus cut x further, so the nitrogen flow found for the larger x has to be worked
          // out again.
          nr = x * 0.43f * (n_per_c - h / hn);
        }
      }

      float x2 = 0.0f, nm = 0.0f, pm = 0.0f, fm = 0.0f, h2 = 0.0f, hm = 1000.0f;
      const float mc = s.sol_manure_c(k, j);
      if (mc > 1e-5f) {
        // Manure is already held as carbon, hence no 0.43 here and a cf of 1 below.
        x2 = e * 0.025f * mc;
        h2 = clay_share * 1.6f;
        const float cm = ratio_or_endless(mc, s.sol_manure_n(k, j));
        hm = compute_humus_cn_ratio(s.sol_no3(k, j), mass, cm, 55.0f);
        const float n_per_c = s.sol_manure_n(k, j) / mc;
        const float p_per_c = s.sol_manure_p(k, j) / mc;
        float fmn = 0.0f, fmp = 0.0f;
        nm = limit_by_supply(x2, n_per_c, 1.0f / hm, h2, fmn, mc, mineral_n, 1.0f);
        pm = limit_by_supply(x2, p_per_c, humus_p_per_c, h2, fmp, mc, solp, 1.0f);
        fm = fmn;
        if (fmp < fmn) {
          fm = fmp;
          nm = x2 * (n_per_c - h2 / hm);
        }
      }

      // Together the residue and the manure may not immobilise more than the layer holds.
      auto scale_back = [&](float by) {
        // Residue and manure were each limited against the whole pool. With 10 of mineral N and
        // demands of 8 and 7, by is 1.5 and the joint demand falls to 10. The divisor exceeds 1,
        // so the phosphorus pass cannot undo the nitrogen limit.
        x /= by, nr /= by, pr /= by, fr /= by, x2 /= by, nm /= by, pm /= by, fm /= by;
      };
      if (mineral_n > 0.0f && (nr + nm) / mineral_n < -1.0f) scale_back(-(nr + nm) / mineral_n);
      if (solp > 0.0f && (pr + pm) / solp < -1.0f) scale_back(-(pr + pm) / solp);

      const float new_from_rsd = h * x * 0.43f;
      const float new_from_manure = h2 * x2;
      const float humus_c_new = humus_c + new_from_rsd + new_from_manure - decay;
      const float humus_n_new = humus_n - decay * humus_n_per_c + new_from_rsd / hn + new_from_manure / hm;
      s.sol_org_c_pct(k, j) = humus_c_new * 100.0f / mass;
      s.sol_org_n_pct(k, j) = humus_n_new * 100.0f / mass;
      s.sol_stable_orgn(k, j) = humus_n_new;
      // Humus phosphorus follows the net carbon change at the old P:C ratio, which therefore stays
      // constant.
      s.sol_orgp(k, j) += (new_from_rsd + new_from_manure - decay) * humus_p_per_c;
      humus_c = humus_c_new;

      const float keep_rsd = 1.0f - std::min(1.0f, fr);
      s.sol_rsd(k, j) *= keep_rsd;
      s.sol_fresh_orgn(k, j) *= keep_rsd;
      s.sol_fop(k, j) *= keep_rsd;
      const float keep_manure = 1.0f - std::min(1.0f, fm);
      s.sol_manure_c(k, j) *= keep_manure;
      s.sol_manure_n(k, j) *= keep_manure;
      s.sol_manure_p(k, j) *= keep_manure;
      add_mineral_n(s, k, j, nr);
      add_mineral_n(s, k, j, nm);
      // Nitrogen from decaying humus arrives after immobilisation, so it did not count towards
      // today's supply limit.
      s.sol_nh4(k, j) += decay * humus_n_per_c;
      s.sol_solp(k, j) += pr + pm + decay * humus_p_per_c;
      if (counted) {
        add_to_sum(s, s.wshd_fresh_orgn_min, (nr + nm) * share);
        add_to_sum(s, s.wshd_fresh_orgp_min, (pr + pm) * share);
      }
      // The floors for residue and manure carbon lie far below the 1e-5 thresholds above, so an
      // exhausted pool is skipped on the next pass.
      floor_at(s.sol_rsd(k, j), 1e-10f);
      floor_at(s.sol_manure_c(k, j), 1e-10f);
      floor_at(s.sol_fresh_orgn(k, j), 1e-11f);
      floor_at(s.sol_manure_n(k, j), 1e-11f);
      floor_at(s.sol_fop(k, j), 1e-12f);
      floor_at(s.sol_manure_p(k, j), 1e-12f);
      floor_at(s.sol_no3(k, j), 1e-12f);
    }
    // Outside the climate check, so frozen or dry layers still enter the totals with their
    // unchanged carbon.
    if (k == 1) s.hru_cmup_kgha(j) = humus_c;
    s.hru_cmtot_kgha(j) += humus_c;
    sum_humus += humus_c;
    sum_rsd += s.sol_rsd(k, j);
    sum_manure += s.sol_manure_c(k, j);
  }

  if (TextOutput* trace = s.files.find_output(FileRole::carbon_profile)) {
    std::string& out = trace->buffer();
    put_I(out, s.calendar_year, 4);
    out.push_back(';');
    put_I(out, s.day_of_year, 3);
    out.push_back(';');
    put_I(out, j, 4);
    for (float v : {sum_humus, sum_rsd, sum_manure}) {
      out.push_back(';');
      put_F(out, v, 11, 3);
    }
    out.push_back('\n');
    trace->maybe_flush();
  }
}

}  // namespace zelm
