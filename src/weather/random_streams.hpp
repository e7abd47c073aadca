#pragma once
// The random streams of the weather generator: ten integer seeds per HRU, a permutation
// from the nine purposes to seed slots, one kept uniform per normal-deviate stream.
namespace zelm {

struct State;

// What each stream is drawn for; purpose p draws from seed slot wgn_stream_perm(p),
// purpose 10 always from slot 10.
namespace purpose {
inline constexpr int wet_dry = 1;
inline constexpr int solar = 2;
inline constexpr int rain_amount = 3;
inline constexpr int erosion_halfhr = 4;
inline constexpr int wind = 5;
inline constexpr int peak_rate_halfhr = 6;
inline constexpr int humidity = 7;
inline constexpr int tmp_max = 8;
inline constexpr int tmp_min = 9;
inline constexpr int rain_distribution = 10;
}  // namespace purpose

inline constexpr int seed_slots = 10;

// Minimal standard generator (Park-Miller, Schrage's form): advances the seed and
// returns seed / (2^31 - 1), formed in double and rounded to single precision.
float draw_uniform(int& seed);
// Box-Muller, cosine branch: sqrt(-2 ln u1) cos(2 pi u2).
float draw_normal(float u1, float u2);
// A triangular deviate on (lower, upper) with its peak at mode, rescaled so that its mean
// is the mode, and kept within 0.001 and 0.99.
float draw_triangular(float lower, float mode, float upper, int& seed);

// The seed of an HRU's stream of a purpose (1 to 10).
int& stream_seed(State& s, int hru, int purpose);
// A normal deviate of a stream that keeps its last uniform: the kept uniform is the
// first uniform, a fresh draw of the seed the second, and the fresh one is kept.
float draw_stream_normal(int& seed, float& kept_uniform);

// Scale of the mixed-exponential rain amounts: 10100 over the sum of (-ln u)^exponent of
// 10000 uniforms drawn from a copy of HRU 1's rain-amount seed (1 when the sum is not
// above 0), into run_precip_mexp_scale.
void compute_mixed_exponential_scale(State& s);

}  // namespace zelm
