#pragma once
// The result files that the master control file reader opens, each under its switch,
// with the head lines written at opening. The records that follow are written by the
// output, routing, management and land-phase writers.
namespace zelm {

struct State;

// "output.snu" when run_print_snu is 1 (right after its line is read).
void open_soil_nutrient_file(State& s);
// "output.snw" when run_print_snw is 1.
void open_snow_band_file(State& s);
// The files opened on every run, with those of the binary, water-quality, sub-daily flow,
// soil water and channel velocity/depth switches among them, in opening order.
void open_result_files(State& s);
// "output.mgt" when run_print_mgt is 1.
void open_management_log(State& s);
// "output.wtr" and "output.pot" when run_print_wtr is 1.
void open_water_body_files(State& s);
// The second-pass files when run_variant is 1, then "septic.out".
void open_final_result_files(State& s);

}  // namespace zelm
