// The reference databases: plants, tillage implements, pesticides, fertilisers, urban
// land types and septic effluents, each record stored at its own record number.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "input/input_checks.hpp"
#include "input/s_curve.hpp"
#include "input/startup_readers.hpp"
#include "io/file_name.hpp"
#include "io/fixed_columns.hpp"
#include "io/list_values.hpp"
#include "io/messages.hpp"
#include "state/capacities.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// Fixed-column fields of a database line: a field that cannot be read leaves itself and
// the fields after it on the line at 0 (texts blank).
class Fields {
 public:
  Fields(const TextInput& in, std::string_view line) : f_(in, line) {}
  void skip(int n) { f_.skip(n); }
  int I(int width) {
    int v = 0;
    if (!ok_ || !f_.try_I(width, v)) fail(width, v);
    return v;
  }
  float F(int width, int decimals) {
    float v = 0.0f;
    if (!ok_ || !f_.try_F(width, decimals, v) || !std::isfinite(v)) fail(width, v);
    return v;
  }
  // The underlying read runs even after a failure, so the column position keeps moving; just the
  // text is withheld.
  std::string_view A(int width) {
    std::string_view t = f_.A(width);
    return ok_ ? t : std::string_view();
  }

 private:
  template <class T>
  void fail(int width, T& v) {
    // try_ has moved past the field when it was tried; a field not tried is passed over.
    if (ok_) ok_ = false;
    else f_.skip(width);
    v = T(0);
  }
  FixedFields f_;
  // Once false it stays false for the life of the object. The readers build a new Fields for each
  // line, so a bad field does not spoil the next line.
  bool ok_ = true;
};

// The record numbers a database has stored, with the line of each: a number given twice
// would overwrite the first record unseen.
class StoredRecords {
 public:
  // One slot more than highest lets a record number index its own slot, with 0 meaning not stored
  // yet. A negative highest still gives a vector of one slot.
  StoredRecords(const char* database, int highest)
      : database_(database), highest_(highest), first_line_(std::max(highest, 0) + 1, 0) {}
  // Refuses a number outside 1..highest or one stored before.
  void take(const TextInput& in, int line, int number) {
    // Has to come first: the number indexes first_line_ in the next statement with no further
    // bounds check.
    check_record(in, line, database_, number, highest_);
    int& first = first_line_[static_cast<std::size_t>(number)];
    if (first > 0)
      in.fail_at(line, std::string(msg::database_record_repeated) + " " + database_ + " database (first on line " +
                           std::to_string(first) + "): " + std::to_string(number));
    first = line;
  }

 private:
  const char* database_;
  int highest_;
  std::vector<int> first_line_;
};

// ---------------------------------------------------------------- plants

struct PlantRecord {
  int number = 0;
  // A view, not a copy: the text behind it must survive the reading of the record's other lines,
  // until store_plant takes its first characters.
  std::string_view code;
  int plant_class = 0;
  // Line 2.
  float rue = 0, harvest_index = 0, max_lai = 0, phu1 = 0, lai1 = 0, phu2 = 0, lai2 = 0, lai_decline = 0,
        canopy_height = 0, root_depth = 0;
  // Line 3.
  float temp_opt = 0, temp_base = 0, yield_n = 0, yield_p = 0, n_frac[3] = {}, p_frac[3] = {};
  // Line 4.
  float harvest_index_min = 0, min_usle_c = 0, max_conductance = 0, vpd_point = 0, conductance_frac = 0,
        rue_vpd_decline = 0, co2_high = 0, rue_co2_high = 0, residue_decay = 0, min_lai = 0;
  // Line 5.
  float tree_leaf_frac = 0;
  int tree_years = 0;
  float tree_max_biomass = 0, light_extinction = 0, dormancy_residue_frac = 0;
};

// Reads the five lines of a record; false when the file ends within it.
bool read_plant_record(TextInput& in, ListValues& values, PlantRecord& r, int& first_line) {
  if (!ListRead(values)(r.number)(r.code)(r.plant_class).complete()) return false;
  // Taken before the other lines are read, so that later messages about this record point to its
  // start and not to its fifth line.
  first_line = in.line_number();
  if (!ListRead(values)(r.rue)(r.harvest_index)(r.max_lai)(r.phu1)(r.lai1)(r.phu2)(r.lai2)(r.lai_decline)(
           r.canopy_height)(r.root_depth)
           .complete())
    return false;
  if (!ListRead(values)(r.temp_opt)(r.temp_base)(r.yield_n)(r.yield_p)(r.n_frac[0])(r.n_frac[1])(r.n_frac[2])(
           r.p_frac[0])(r.p_frac[1])(r.p_frac[2])
           .complete())
    return false;
  if (!ListRead(values)(r.harvest_index_min)(r.min_usle_c)(r.max_conductance)(r.vpd_point)(r.conductance_frac)(
           r.rue_vpd_decline)(r.co2_high)(r.rue_co2_high)(r.residue_decay)(r.min_lai)
           .complete())
    return false;
  std::string_view line;
  if (!in.next_line(line)) return false;
  // Unlike the four lists before it, this line is read by columns: 1-8, 9-13, 14-21, 22-29 and
  // 30-37. An unreadable field zeroes the rest, and store_plant then turns a zero light extinction
  // into 0.65 and a zero dormancy fraction into 1.0.
  Fields f(in, line);
  r.tree_leaf_frac = f.F(8, 3);
  r.tree_years = f.I(5);
  r.tree_max_biomass = f.F(8, 3);
  r.light_extinction = f.F(8, 3);
  r.dormancy_residue_frac = f.F(8, 3);
  return true;
}

[[noreturn]] void refuse_curve(const TextInput& in, int line, int number, const char* curve, float x1, float y1,
                               float x2, float y2) {
  in.fail_at(line,
             std::string(curve) + " " + msg::curve_not_fitted + " " + std::to_string(number) + ": (" +
                 std::to_string(x1) + ", " + std::to_string(y1) + ") and (" + std::to_string(x2) + ", " +
                 std::to_string(y2) + ")");
}

void fit_or_refuse(const TextInput& in, int line, int number, const char* curve, float x1, float y1, float x2,
                   float y2, float& coef1, float& coef2) {
  // The fitter takes both y values before both x values, while this helper takes the points as x,
  // y pairs. Swapping them would still compile, since they are all floats.
  if (!fit_s_curve_coefficients(y1, y2, x1, x2, coef1, coef2)) refuse_curve(in, line, number, curve, x1, y1, x2, y2);
}

// The nutrient curve of fractions at emergence, half maturity and maturity; the
// adjusted fractions are kept.
void fit_nutrient_curve(const TextInput& in, int line, int number, const char* curve, float& e, float& h,
                        float& m, float& coef1, float& coef2) {
  // Forces the fractions to fall from stage to stage. With 0.05 at all three, h becomes 0.0499 and
  // m becomes 0.0375, so d is 0.0125 and y1 is 1 - 0.0124 / 0.0125 = 0.008. With 0.05, 0.02 and
  // 0.01 nothing changes and y1 is 0.75.
  if (e - h < 0.0001f) h = e - 0.0001f;
  if (h - m < 0.0001f) m = 0.75f * m;
  const float d = e - m;
  // A non-positive spread gives no curve; the fitter refuses the points it yields.
  const float y1 = d > 0.0f ? 1.0f - (h - m) / d : 0.0f;
  // The small term keeps the point at maturity just under 1: a spread of 0.04 gives 0.99975.
  const float y2 = d > 0.0f ? 1.0f - 0.00001f / d : 0.0f;
  fit_or_refuse(in, line, number, curve, 0.5f, y1, 1.0f, y2, coef1, coef2);
}

void store_plant(State& s, const TextInput& in, int line, PlantRecord& r) {
  const int k = r.number;
  if (r.dormancy_residue_frac <= 1e-6f) r.dormancy_residue_frac = 1.0f;
  // Just four characters are kept, and the WATR test below compares this shortened code.
  s.plt_code(k) = r.code.substr(0, 4);
  s.plt_class(k) = r.plant_class;
  s.plt_rue(k) = r.rue;
  s.plt_harvest_index(k) = r.harvest_index;
  s.plt_lai_decline_phu_frac(k) = r.lai_decline;
  s.plt_max_canopy_height_m(k) = r.canopy_height;
  s.plt_max_root_depth_m(k) = r.root_depth;
  s.plt_temp_opt_c(k) = r.temp_opt;
  s.plt_temp_base_c(k) = r.temp_base;
  s.plt_yield_n_frac(k) = r.yield_n;
  s.plt_yield_p_frac(k) = r.yield_p;
  s.plt_harvest_index_min(k) = r.harvest_index_min;
  s.plt_max_stomatal_conductance(k) = r.max_conductance;
  s.plt_rue_vpd_decline(k) = r.rue_vpd_decline;
  s.plt_min_lai(k) = r.min_lai;
  s.plt_tree_leaf_frac(k) = r.tree_leaf_frac;
  s.plt_tree_years_to_maturity(k) = r.tree_years;
  s.plt_tree_max_biomass_kgha(k) = r.tree_max_biomass * 1000.0f;  // t/ha in the file
  s.plt_dormancy_residue_frac(k) = r.dormancy_residue_frac;

  s.plt_light_extinction_coef(k) = r.light_extinction < 1e-6f ? 0.65f : r.light_extinction;
  // The fallback is the basin-wide coefficient, which must already be in the state when this
  // database is read.
  s.plt_residue_decay_coef(k) = r.residue_decay < 1e-6f ? s.bsn_residue_decay_coef : r.residue_decay;
  float min_c = std::clamp(r.min_usle_c, 0.0f, 1.0f);
  s.plt_max_lai(k) = std::clamp(r.max_lai, 0.0f, 10.0f);

  // Returning here means the curve points of such a cover need not be fittable. Its curve
  // coefficients, logarithm of the minimum C factor and stomatal decline keep whatever the state
  // held before.
  if (r.rue <= 0.0f || s.plt_code(k) == std::string_view("WATR")) {
    // A water surface or a cover that does not grow: no curves.
    for (int stage = 0; stage < 3; ++stage) {
      s.plt_biomass_n_frac(stage + 1, k) = r.n_frac[stage];
      s.plt_biomass_p_frac(stage + 1, k) = r.p_frac[stage];
    }
    return;
  }

  fit_or_refuse(in, line, k, "leaf-area", r.phu1, r.lai1, r.phu2, r.lai2, s.plt_lai_curve_coef1(k),
                s.plt_lai_curve_coef2(k));
  // The first point lies at 330, and two points at the same concentration cannot define a curve,
  // so a second one at 330 moves to 660. Efficiencies of 39 and 45 then give the points (330,
  // 0.39) and (660, 0.45).
  const float co2_high = r.co2_high == 330.0f ? 660.0f : r.co2_high;
  fit_or_refuse(in, line, k, "CO2", 330.0f, r.rue / 100.0f, co2_high, r.rue_co2_high / 100.0f,
                s.plt_co2_curve_coef1(k), s.plt_co2_curve_coef2(k));
  // Keeps the logarithm finite: a C factor of 0 is stored as ln 0.001, about -6.91.
  if (min_c < 0.0001f) min_c = 0.001f;
  s.plt_ln_min_usle_c(k) = std::log(min_c);
  fit_nutrient_curve(in, line, k, "nitrogen", r.n_frac[0], r.n_frac[1], r.n_frac[2], s.plt_n_curve_coef1(k),
                     s.plt_n_curve_coef2(k));
  fit_nutrient_curve(in, line, k, "phosphorus", r.p_frac[0], r.p_frac[1], r.p_frac[2], s.plt_p_curve_coef1(k),
                     s.plt_p_curve_coef2(k));
  // Must follow the two nutrient fits, which may have lowered the half-maturity and maturity
  // fractions in the record.
  for (int stage = 0; stage < 3; ++stage) {
    s.plt_biomass_n_frac(stage + 1, k) = r.n_frac[stage];
    s.plt_biomass_p_frac(stage + 1, k) = r.p_frac[stage];
  }
  // A point of exactly 1 would divide by zero below. With a point of 4 and a conductance fraction
  // of 0.75 the decline is 0.25 / 3 = 0.083.
  if (r.vpd_point == 1.0f)
    in.fail_at(line, std::string(msg::stomatal_vpd_point) + " " + std::to_string(k));
  s.plt_stomatal_vpd_decline(k) = (1.0f - r.conductance_frac) / (r.vpd_point - 1.0f);
}

// ---------------------------------------------------------------- the one-line databases

// Reads records of `Lines` lines until the end of the file or a record number of 0 (an
// integer field of `width` columns at the start of the record); `store` gets the number,
// checked against `highest`, and the record's lines.
template <int Lines, class Store>
void read_records(TextInput& in, const char* database, int width, int highest, Store store) {
  StoredRecords stored(database, highest);
  for (;;) {
    std::string_view line[Lines];
    int first = 0;
    bool complete = true;
    for (int k = 0; k < Lines; ++k) {
      // The views of a record's earlier lines are still used after its later lines have been
      // fetched, so the text returned by next_line must outlast the following calls.
      if (!in.next_line(line[k])) {
        complete = false;
        break;
      }
      if (k == 0) first = in.line_number();
    }
    if (!complete) return;  // a record cut off by the end of the file is dropped
    Fields head(in, line[0]);
    // An unreadable number comes back as 0 and so ends the database like a written 0. A negative
    // number does not end it; take refuses it.
    const int number = head.I(width);
    if (number == 0) return;
    // Checked before store runs, because the callbacks index the state tables with this number.
    stored.take(in, first, number);
    store(number, line);
  }
}

float decay_factor(float half_life) {
  // The fraction left after one day, with 0.693 standing for ln 2: a half-life of 10 days gives
  // about 0.933. Without a positive half-life the factor is 0, so nothing carries over.
  return half_life > 0.0f ? static_cast<float>(std::exp(-0.693 / half_life)) : 0.0f;
}

float bounded_impervious_frac(float v) {
  // This is not a clamp to 0.05 and 0.99: a value of 0.02 passes unchanged, and just values at or
  // beyond 0 and 1 are replaced.
  if (v <= 0.0f) return 0.05f;
  if (v >= 1.0f) return 0.99f;
  return v;
}

}  // namespace

void read_plant_database(State& s) {
  TextInput& in = s.files.input(FileRole::plant_database);
  ListValues values(in);
  // The smaller of the two table sizes, so an accepted number fits both.
  const int highest = std::min(s.plt_rue.upper(1), s.plt_code.upper(1));
  StoredRecords stored("plant", highest);
  for (;;) {
    // Built anew on each pass, so that values of the previous plant cannot carry over.
    PlantRecord r;
    int line = 0;
    if (!read_plant_record(in, values, r, line)) break;
    // Here a negative number ends the database as 0 does. The test comes after all five lines, so
    // a closing record cut short ends the loop one step earlier.
    if (r.number <= 0) break;
    stored.take(in, line, r.number);
    store_plant(s, in, line, r);
  }
  s.files.close(FileRole::plant_database);
}

void read_tillage_database(State& s) {
  TextInput& in = s.files.input(FileRole::tillage_database);
  const int highest = std::min(s.til_mix_efficiency.upper(1), s.til_name.upper(1));
  read_records<1>(in, "tillage", 4, highest, [&](int k, const std::string_view* line) {
    Fields f(in, line[0]);
    // The callback starts again at column 1 of the line whose number read_records has already
    // taken, so it skips those 4 columns. The name is in columns 8-15, the efficiency in 24-31 and
    // the depth in 40-47.
    f.skip(4 + 3);
    s.til_name(k) = f.A(8);
    f.skip(8);
    s.til_mix_efficiency(k) = f.F(8, 3);
    f.skip(8);
    s.til_mix_depth_mm(k) = f.F(8, 3);
  });
  s.files.close(FileRole::tillage_database);
}

void read_pesticide_database(State& s) {
  TextInput& in = s.files.input(FileRole::pesticide_database);
  const int highest = std::min(s.pst_solubility_mgl.upper(1), s.pst_name.upper(1));
  read_records<1>(in, "pesticide", 3, highest, [&](int k, const std::string_view* line) {
    Fields f(in, line[0]);
    f.skip(3);
    s.pst_name(k) = f.A(17);
    s.pst_koc(k) = f.F(10, 1);
    s.pst_washoff_frac(k) = f.F(5, 2);
    s.pst_foliage_decay_factor(k) = decay_factor(f.F(8, 1));
    s.pst_soil_decay_factor(k) = decay_factor(f.F(8, 1));
    s.pst_app_efficiency(k) = f.F(5, 2);
    s.pst_solubility_mgl(k) = f.F(11, 3);
    // At this point bsn_routed_pst is still a record number. run_derivation_steps later turns it
    // into a position among the pesticides in use, so this comparison works only before that step.
    // The factor 1000 converts mg/L to mg/m3.
    if (k == s.bsn_routed_pst) s.pst_routed_solubility_mgm3 = s.pst_solubility_mgl(k) * 1000.0f;
  });
  s.files.close(FileRole::pesticide_database);
}

void read_fertilizer_database(State& s) {
  TextInput& in = s.files.input(FileRole::fertilizer_database);
  const int highest = std::min(s.frt_min_n_frac.upper(1), s.frt_name.upper(1));
  read_records<1>(in, "fertilizer", 4, highest, [&](int k, const std::string_view* line) {
    Fields f(in, line[0]);
    f.skip(4 + 1);
    s.frt_name(k) = f.A(8);
    s.frt_min_n_frac(k) = f.F(8, 3);
    s.frt_min_p_frac(k) = f.F(8, 3);
    s.frt_org_n_frac(k) = f.F(8, 3);
    s.frt_org_p_frac(k) = f.F(8, 3);
    s.frt_nh4_frac(k) = f.F(8, 3);
    s.frt_bactp(k) = f.F(8, 3);
    s.frt_bactlp(k) = f.F(11, 0);
    s.frt_bact_soluble_frac(k) = f.F(11, 0);
  });
  s.files.close(FileRole::fertilizer_database);
}

void read_urban_database(State& s) {
  TextInput& in = s.files.input(FileRole::urban_database);
  const int highest = std::min(s.urb_impervious_frac.upper(1), s.urb_code.upper(1));
  read_records<2>(in, "urban", 3, highest, [&](int k, const std::string_view* line) {
    Fields a(in, line[0]);
    a.skip(3 + 1);
    s.urb_code(k) = a.A(4);
    a.skip(56);
    s.urb_impervious_frac(k) = bounded_impervious_frac(a.F(8, 3));
    s.urb_connected_impervious_frac(k) = bounded_impervious_frac(a.F(8, 3));
    // Separate Fields objects keep a bad field on the first line from zeroing the second. If the
    // buildup below is unreadable, the defaults 1000, 1 and 98 apply and the three concentrations
    // become 0.
    Fields b(in, line[1]);
    b.skip(4);
    s.urb_curb_density_kmha(k) = b.F(8, 3);
    s.urb_washoff_coef(k) = b.F(8, 3);
    const float buildup = b.F(8, 3);
    s.urb_max_buildup_kgcurbkm(k) = buildup <= 0.0f ? 1000.0f : buildup;
    const float half_days = b.F(8, 3);
    s.urb_buildup_half_days(k) = half_days <= 0.0f ? 1.0f : half_days;
    s.urb_solids_tn_conc(k) = b.F(8, 3);
    s.urb_solids_tp_conc(k) = b.F(8, 3);
    s.urb_solids_no3_conc(k) = b.F(8, 3);
    const float cn = b.F(6, 1);
    s.urb_impervious_cn(k) = cn <= 0.0f ? 98.0f : cn;
  });
  s.files.close(FileRole::urban_database);
}

void read_septic_database(State& s) {
  FileName name = s.run_septic_db_file;
  // Without a file name the septic tables are left untouched and nothing is opened.
  if (name.blank()) return;
  TextInput& in = s.files.open_input(FileRole::septic_database, 0, name.str());
  // Named and not there: say so, rather than meet the end of an empty file.
  if (!in.exists()) in.fail_at(0, msg::septic_database_missing);
  skip_required(in, 4);  // the title lines
  const int highest = std::min(s.dim.septic_type_max_id, std::min(s.sep_bod_conc.upper(1), s.sep_code.upper(1)));
  read_records<3>(in, "septic", 3, highest, [&](int k, const std::string_view* line) {
    Fields a(in, line[0]);
    a.skip(3 + 1);
    s.sep_code(k) = a.A(4);
    Fields b(in, line[1]);
    b.skip(4);
    s.sep_flow_per_capita(k) = b.F(8, 3);
    s.sep_bod_conc(k) = b.F(8, 3);
    s.sep_tss_conc(k) = b.F(8, 3);
    s.sep_tn_conc(k) = b.F(8, 3);
    s.sep_nh4_conc(k) = b.F(8, 3);
    s.sep_no3_conc(k) = b.F(8, 3);
    s.sep_no2_conc(k) = b.F(8, 3);
    s.sep_orgn_conc(k) = b.F(8, 3);
    s.sep_tp_conc(k) = b.F(8, 3);
    s.sep_solp_conc(k) = b.F(8, 3);
    Fields c(in, line[2]);
    c.skip(4);
    s.sep_orgp_conc(k) = c.F(8, 3);
    s.sep_bact_conc(k) = c.F(11, 1);
    // When neither form is given, total nitrogen is split 80 to 20: 70 gives 56 ammonium and 14
    // nitrate. One nonzero value is enough to keep both as read.
    if (s.sep_nh4_conc(k) == 0.0f && s.sep_no3_conc(k) == 0.0f) {
      s.sep_nh4_conc(k) = 0.8f * s.sep_tn_conc(k);
      s.sep_no3_conc(k) = 0.2f * s.sep_tn_conc(k);
    }
    // Applies when no phosphorus value is given at all; the two defaults add up to 6.0.
    if (s.sep_tp_conc(k) == 0.0f && s.sep_solp_conc(k) == 0.0f && s.sep_orgp_conc(k) == 0.0f) {
      s.sep_solp_conc(k) = 5.1f;
      s.sep_orgp_conc(k) = 0.9f;
    }
  });
  s.files.close(FileRole::septic_database);
}

}  // namespace zelm
