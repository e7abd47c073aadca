#pragma once
// The two soil carbon models: their factor routines, shared by the models and their tests.

namespace zelm {

struct State;

// Decomposition factor of soil temperature t (deg C): 1 at 35, 0 at 50 and above and at -5
// and below.
float compute_temperature_factor(float t);

// Removes the denitrified nitrate of layer k of HRU j for the temperature factor f and the
// air-filled porosity `air`, and leaves the amount (kg N/ha) in `result`.
void denitrify_layer(State& s, int k, int j, float f, float& result, float air);

// Carbon model 1.
float compute_water_factor(float fc, float sw, float wp);
float compute_oxygen_factor(float air, float porosity);
float compute_clay_partition(float clay, float oc, float ocmax);
float compute_humus_cn_ratio(float no3, float mass, float cn, float ref);
float linear_factor(float clay);
// Lets the tillage factor f decay by the relative wetness sw / ul; returns 1 + f.
float decrement_by_ratio(float& f, float sw, float ul);
float daily_rate_from_annual(float oc, float ocmax, float rate, float t, float e, float c);
// Net release of a nutrient when carbon x * cf of a source with C:nutrient ratio cnsrc
// decomposes and the share h becomes humus of ratio cnnew; a demand larger than `avail`
// reduces x. frac is the decomposed share x / pool.
float limit_decomposition_by_nitrogen(float& x, float cnsrc, float cnnew, float h, float& frac, float pool,
                                      float avail, float cf);

}  // namespace zelm
