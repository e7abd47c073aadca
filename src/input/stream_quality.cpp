// The in-stream water-quality parameter file: watershed-wide kinetic constants of the
// algae, nitrogen, phosphorus and oxygen model. Every line is optional.
#include <string_view>

#include "input/startup_readers.hpp"
#include "io/list_values.hpp"
#include "state/state.hpp"

namespace zelm {

namespace {

struct Constant {
  float State::*member;
  float default_value;
};

// Lines 4 to 21 in order.
const Constant constants[] = {
    {&State::wq_chla_algae_ratio, 50.0f},
    {&State::wq_algae_n_frac, 0.08f},
    {&State::wq_algae_p_frac, 0.015f},
    {&State::wq_o2_per_algae_growth, 1.6f},
    {&State::wq_o2_per_algae_respiration, 2.0f},
    {&State::wq_o2_per_nh4_oxidation, 3.5f},
    {&State::wq_o2_per_no2_oxidation, 1.07f},
    {&State::wq_algae_max_growth_rate, 2.0f},
    {&State::wq_algae_respiration_rate, 2.5f},
    {&State::wq_par_frac, 0.3f},
    {&State::wq_light_half_sat, 0.75f},
    {&State::wq_n_half_sat, 0.02f},
    {&State::wq_p_half_sat, 0.025f},
    {&State::wq_light_extinction_nonalgal, 1.0f},
    {&State::wq_self_shading_linear, 0.03f},
    {&State::wq_self_shading_nonlinear, 0.054f},
    {&State::wq_nh4_preference, 0.5f},
    {&State::wq_hru_chla_coef, 40.0f},
};

}  // namespace

void read_stream_quality_parameters(State& s) {
  TextInput& in = s.files.input(FileRole::stream_quality);
  ListValues values(in);
  // The first end of the file ends the reading; a value that cannot be read stays 0.
  std::string_view title;
  if (in.next_line(title)) {
    int unused = 0;
    bool more = ListRead(values)(unused).complete();
    if (more) more = ListRead(values)(s.wq_algae_nutrient_limit_method).complete();
    for (const Constant& c : constants) {
      if (!more) break;
      more = ListRead(values)(s.*c.member).complete();
    }
  }

  if (s.wq_algae_nutrient_limit_method <= 0) s.wq_algae_nutrient_limit_method = 2;
  for (const Constant& c : constants)
    if (s.*c.member <= 0.0f) s.*c.member = c.default_value;

  s.wq_light_half_sat = s.wq_light_half_sat * 0.001f * 60.0f;
  if (s.bsn_rain_runoff_route_option == 3) {
    // Sub-daily routing works with hourly rates.
    s.wq_algae_max_growth_rate /= 24.0f;
    s.wq_algae_respiration_rate /= 24.0f;
  }
  s.files.close(FileRole::stream_quality);
}

}  // namespace zelm
