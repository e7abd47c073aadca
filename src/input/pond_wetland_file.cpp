// The pond and wetland file of a subbasin: one pond and one wetland description that every
// HRU of the subbasin takes, and the names of the subbasin's urban stormwater structure files.
// Values stay in file units (10^4 m3, ha, mg/L, mm/h) until the start-up geometry converts them.
#include <string_view>

#include "input/subbasin_readers.hpp"
#include "io/file_name.hpp"
#include "io/free_format.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

// The file's lines in order. The first end of the file stops every later read, which then
// leaves its value as it stands.
class PondLines {
 public:
  PondLines(TextInput& in, FileTable& files) : in_(in), files_(files) {}
  bool more() const { return more_; }

  void title() {
    std::string_view line;
    more_ = more_ && in_.next_line(line);
  }
  // A label before a file name: like a value, a blank line passes it to the next line.
  void label() {
    std::string_view line;
    while (more_) {
      more_ = in_.next_line(line);
      if (more_ && line.find_first_not_of(" \t\r") != std::string_view::npos) return;
    }
  }
  template <class T>
  void value(T& v) {
    more_ = more_ && read_free_or_zero(in_, v);
  }
  // The name as written, in the line's first 13 columns.
  void name(FileName& n) {
    std::string_view line;
    more_ = more_ && in_.next_line(line);
    if (!more_) return;
    n = FileName(line.substr(0, FileName::size()));
    // Opened after the file is closed: the name is checked where it stands.
    if (!n.blank()) files_.check_input_name(n.str(), source_of(in_));
  }
  // The particle-size line: a diameter (um), or a text that gives no settling velocity.
  void particle_size(float& diameter_um) {
    std::string_view line;
    more_ = more_ && in_.next_line(line);
    if (!more_) return;
    const std::size_t end = line.find_last_not_of(" \t\r");
    const std::string_view text = end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
    std::string_view token;
    double d = 0.0;
    if (text.empty() || text == "Inputs used in" || !first_value_token(text, token) || !parse_real(token, d)) return;
    diameter_um = static_cast<float>(d);
  }

 private:
  TextInput& in_;
  FileTable& files_;
  bool more_ = true;
};

// One subbasin's values as read, before they are copied to its HRUs.
struct PondWetland {
  float pnd_frac = 0, pnd_principal_area = 0, pnd_principal_vol = 0, pnd_emergency_area = 0,
        pnd_emergency_vol = 0, pnd_vol = 0, pnd_sed = 0, pnd_sed_eq = 0, pnd_ksat = 0;
  int pnd_target_last = 0, pnd_target_first = 0, pnd_target_days = 0;
  float pnd_p_settle[2] = {}, pnd_n_settle[2] = {};
  float pnd_chla = 0, pnd_secchi = 0, pnd_no3 = 0, pnd_solp = 0, pnd_orgn = 0, pnd_orgp = 0;
  float diameter_um = 0;
  int pnd_settle_first = 0, pnd_settle_last = 0;
  float wet_frac = 0, wet_normal_area = 0, wet_normal_vol = 0, wet_max_area = 0, wet_max_vol = 0, wet_vol = 0,
        wet_sed = 0, wet_sed_eq = 0, wet_ksat = 0;
  float wet_p_settle[2] = {}, wet_n_settle[2] = {};
  float wet_chla = 0, wet_secchi = 0, wet_no3 = 0, wet_solp = 0, wet_orgn = 0, wet_orgp = 0;
  float pnd_evap = 0, wet_evap = 0;
};

// Reads lines 1 to 57; true when the file reached the last label line (56), after which the
// structure files are read.
bool read_lines(State& s, PondLines& r, PondWetland& v) {
  r.title();
  r.title();
  for (float* x : {&v.pnd_frac, &v.pnd_principal_area, &v.pnd_principal_vol, &v.pnd_emergency_area,
                   &v.pnd_emergency_vol, &v.pnd_vol, &v.pnd_sed, &v.pnd_sed_eq, &v.pnd_ksat})
    r.value(*x);
  r.value(v.pnd_target_last);
  r.value(v.pnd_target_first);
  r.value(v.pnd_target_days);
  for (float* x : {&v.pnd_p_settle[0], &v.pnd_p_settle[1], &v.pnd_n_settle[0], &v.pnd_n_settle[1], &v.pnd_chla,
                   &v.pnd_secchi, &v.pnd_no3, &v.pnd_solp, &v.pnd_orgn, &v.pnd_orgp})
    r.value(*x);
  r.particle_size(v.diameter_um);
  r.value(v.pnd_settle_first);
  r.value(v.pnd_settle_last);
  r.title();
  for (float* x : {&v.wet_frac, &v.wet_normal_area, &v.wet_normal_vol, &v.wet_max_area, &v.wet_max_vol, &v.wet_vol,
                   &v.wet_sed, &v.wet_sed_eq, &v.wet_ksat, &v.wet_p_settle[0], &v.wet_p_settle[1], &v.wet_n_settle[0],
                   &v.wet_n_settle[1], &v.wet_chla, &v.wet_secchi, &v.wet_no3, &v.wet_solp, &v.wet_orgn, &v.wet_orgp,
                   &v.pnd_evap, &v.wet_evap})
    r.value(*x);
  bool reached_last_label = false;
  for (FileName* name : {&s.bmp_dp_file, &s.bmp_wp_file, &s.bmp_ri_file, &s.bmp_sf_file}) {
    r.label();
    reached_last_label = r.more();
    r.name(*name);
  }
  return reached_last_label;
}

float at_least_one(float v) { return v <= 0.0f ? 1.0f : v; }

}  // namespace

void read_pond_wetland_and_bmp_files(State& s) {
  TextInput& in = s.files.input(FileRole::pond_wetland_file);
  PondWetland v;
  // A file that stops before a name gives no name: none is kept from the subbasin before.
  for (FileName* name : {&s.bmp_dp_file, &s.bmp_wp_file, &s.bmp_ri_file, &s.bmp_sf_file}) *name = FileName();
  PondLines lines(in, s.files);
  const bool structures = read_lines(s, lines, v);
  s.files.close(FileRole::pond_wetland_file);
  if (structures && s.bsn_rain_runoff_route_option > 2) read_urban_structure_files(s);

  if (s.run_variant == 2) v.wet_frac = 0.0f;
  if (v.pnd_target_days <= 0) v.pnd_target_days = 15;
  // The initial water is held to the principal spillway volume; a file that gives only the
  // emergency spillway is held to the principal volume the start-up geometry derives from it,
  // so that the initial storage is not lost to a volume not yet defaulted.
  const float pnd_cap = v.pnd_principal_vol > 0.0f ? v.pnd_principal_vol
                        : v.pnd_emergency_vol > 0.0f ? 0.9f * v.pnd_emergency_vol
                                                     : 0.0f;
  if (v.pnd_vol > pnd_cap) v.pnd_vol = pnd_cap;
  // Likewise the wetland, against the normal volume it has or will get.
  const float wet_normal = v.wet_normal_vol > 0.0f ? v.wet_normal_vol
                           : v.wet_max_vol > 0.0f  ? 0.9f * v.wet_max_vol
                                                   : 0.0f;
  if (v.wet_vol > wet_normal) v.wet_vol = 0.95f * wet_normal;
  v.pnd_chla = at_least_one(v.pnd_chla);
  v.pnd_secchi = at_least_one(v.pnd_secchi);
  v.wet_chla = at_least_one(v.wet_chla);
  v.wet_secchi = at_least_one(v.wet_secchi);
  if (v.pnd_evap <= 0.0f) v.pnd_evap = 0.6f;
  if (v.wet_evap <= 0.0f) v.wet_evap = 0.6f;
  for (float* x : {&v.pnd_p_settle[0], &v.pnd_p_settle[1], &v.pnd_n_settle[0], &v.pnd_n_settle[1],
                   &v.wet_p_settle[0], &v.wet_p_settle[1], &v.wet_n_settle[0], &v.wet_n_settle[1]})
    *x /= 365.0f;
  // mg/L x 10^4 m3 = 10 kg.
  const float pnd_kg_per_mgl = v.pnd_vol * 10.0f;
  const float wet_kg_per_mgl = v.wet_vol * 10.0f;
  const double diameter_mm = v.diameter_um / 1000.0;
  const auto settle_velocity = static_cast<float>(9864.0 * diameter_mm * diameter_mm);

  const int sub = s.current_subbasin;
  const int first = s.hru_total + 1;
  const int last = s.hru_total + s.sub_hru_count(sub);
  for (int j = first; j <= last; ++j) {
    s.pnd_drain_frac(j) = v.pnd_frac;
    s.pnd_principal_area_ha(j) = v.pnd_principal_area;
    s.pnd_principal_vol_m3(j) = v.pnd_principal_vol;
    s.pnd_emergency_area_ha(j) = v.pnd_emergency_area;
    s.pnd_emergency_vol_m3(j) = v.pnd_emergency_vol;
    s.pnd_vol_m3(j) = v.pnd_vol;
    s.pnd_sed_conc(j) = v.pnd_sed;
    s.pnd_sed_eq_conc(j) = v.pnd_sed_eq;
    s.pnd_ksat_mmhr(j) = v.pnd_ksat;
    s.pnd_target_last_month(j) = v.pnd_target_last;
    s.pnd_target_first_month(j) = v.pnd_target_first;
    s.pnd_target_days(j) = v.pnd_target_days;
    for (int season = 1; season <= 2; ++season) {
      s.pnd_p_settle_mday(season, j) = v.pnd_p_settle[season - 1];
      s.pnd_n_settle_mday(season, j) = v.pnd_n_settle[season - 1];
      s.wet_p_settle_mday(season, j) = v.wet_p_settle[season - 1];
      s.wet_n_settle_mday(season, j) = v.wet_n_settle[season - 1];
    }
    s.pnd_chla_coef(j) = v.pnd_chla;
    s.pnd_secchi_coef(j) = v.pnd_secchi;
    s.pnd_no3_surq_kg(j) = v.pnd_no3 * pnd_kg_per_mgl;
    s.pnd_minp_surq_kg(j) = v.pnd_solp * pnd_kg_per_mgl;
    s.pnd_orgn_kg(j) = v.pnd_orgn * pnd_kg_per_mgl;
    s.pnd_orgp_kg(j) = v.pnd_orgp * pnd_kg_per_mgl;
    s.pnd_settle_velocity_mday(j) = settle_velocity;
    s.pnd_settle_first_month(j) = v.pnd_settle_first;
    s.pnd_settle_last_month(j) = v.pnd_settle_last;
    s.pnd_evap_coef(j) = v.pnd_evap;

    s.wet_drain_frac(j) = v.wet_frac;
    s.wet_normal_area_ha(j) = v.wet_normal_area;
    s.wet_normal_vol_m3(j) = v.wet_normal_vol;
    s.wet_max_area_ha(j) = v.wet_max_area;
    s.wet_max_vol_m3(j) = v.wet_max_vol;
    s.wet_vol_m3(j) = v.wet_vol;
    s.wet_sed_conc(j) = v.wet_sed;
    s.wet_sed_eq_conc(j) = v.wet_sed_eq;
    s.wet_ksat_mmhr(j) = v.wet_ksat;
    s.wet_chla_coef(j) = v.wet_chla;
    s.wet_secchi_coef(j) = v.wet_secchi;
    s.wet_no3_surq_kg(j) = v.wet_no3 * wet_kg_per_mgl;
    s.wet_minp_surq_kg(j) = v.wet_solp * wet_kg_per_mgl;
    s.wet_orgn_kg(j) = v.wet_orgn * wet_kg_per_mgl;
    s.wet_orgp_kg(j) = v.wet_orgp * wet_kg_per_mgl;
    s.wet_evap_coef(j) = v.wet_evap;
  }
  if (last >= first) s.current_hru = last;

  if (s.bsn_rain_runoff_route_option == 3) setup_urban_bmps(s);
}

}  // namespace zelm
