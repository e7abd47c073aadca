/*
 * Supplies the random numbers behind the generated weather. Uniform draws advance an integer seed
 * in place, and the normal and triangular deviates are built on them. Callers reach a seed through
 * stream_seed, which maps a purpose to its slot by a permutation common to all HRUs. Seeds and
 * permutation must be initialised before any draw, and the mixed-exponential scale computed after
 * that, since it starts from a seeded stream.
 */
#include "weather/random_streams.hpp"

#include <cmath>
#include <utility>

#include "state/state.hpp"
#include "weather/weather.hpp"

namespace zelm {

namespace {

constexpr int default_seeds[9] = {748932582,  1985072130, 1631331038, 67377721,  366304404,
                                  1094585182, 1767585417, 1980520317, 392682216};
constexpr int reshuffle_seed = 64298628;

// Slot of a purpose under the current permutation.
int slot_of(const State& s, int p) { return p == purpose::rain_distribution ? 10 : s.wgn_stream_perm(p); }

}  // namespace

// The seed must lie between 1 and 2147483646; a seed of 0 would stay 0 forever.
float draw_uniform(int& seed) {
  // Schrage's factorisation keeps 16807 x seed within 32 bits.
  int next = 16807 * (seed % 127773) - 2836 * (seed / 127773);
  // Brings a negative difference back into range: seed 127773 gives 0 - 2836, which becomes
  // 2147480811.
  if (next < 0) next += 2147483647;
  seed = next;
  return static_cast<float>(static_cast<double>(seed) * 4.656612875e-10);
}

float draw_normal(float u1, float u2) {
  return std::sqrt(-2.0f * std::log(u1)) * std::cos(6.283185f * u2);
}

float draw_triangular(float lower, float mode, float upper, int& seed) {
  const float u = draw_uniform(seed);
  const float range = upper - lower;
  const float mean = (upper + mode + lower) / 3.0f;
  float x;
  if (range == 0.0f) {
    x = lower;  // a single point; the quotients below would be 0/0
  } else if (u <= 2.0f / range * (mode - lower) * 0.5f) {
    // Inverse of the rising side of the distribution. With lower 0.05, mode 0.25 and upper 0.95, a
    // u of 0.1 is below 0.222 and gives x = 0.05 + sqrt(0.018), about 0.184.
    const float arg = u * range * (mode - lower);
    x = lower + (arg > 0.0f ? std::sqrt(arg) : 0.0f);
  } else {
    // Equals (upper - mode) * range * (1 - u), so rounding near u = 1 can take it just below 0.
    const float arg = (upper - mode) * (upper - mode) -
                      2.0f * (upper - mode) * (u * range / 2.0f - (mode - lower) / 2.0f);
    x = upper - (arg > 0.0f ? std::sqrt(arg) : 0.0f);
  }
  // In the same example the mean is 0.417, so x is scaled by 0.6 to about 0.11.
  float r = mean != 0.0f ? x * mode / mean : 0.0f;
  if (r >= 1.0f) r = 0.99f;
  if (r <= 0.0f) r = 0.001f;
  return r;
}

int& stream_seed(State& s, int hru, int p) { return s.hru_rand_seeds(slot_of(s, p), hru); }

float draw_stream_normal(int& seed, float& kept_uniform) {
  const float u2 = draw_uniform(seed);
  const float z = draw_normal(kept_uniform, u2);
  kept_uniform = u2;
  return z;
}

void init_random_streams(State& s) {
  const int hrus = s.hru_rand_seeds.count(2);
  for (int p = 1; p <= 9; ++p) s.wgn_stream_perm(p) = p;
  for (int j = 1; j <= hrus; ++j)
    for (int k = 1; k <= 9; ++k) s.hru_rand_seeds(k, j) = default_seeds[k - 1];

  if (s.run_random_cycles != 0 && hrus >= 1) {
    int priv = reshuffle_seed;
    const float cycles = static_cast<float>(100LL * s.run_random_cycles);
    // Only HRU 1 is reseeded; the other HRUs keep the default seeds.
    for (int k = 1; k <= 9; ++k) {
      const auto n = static_cast<long long>(cycles * draw_uniform(priv));
      // Discards n draws to space the seeds apart: 2 cycles and a draw of 0.5 skip 100.
      for (long long i = 0; i < n; ++i) draw_uniform(priv);
      s.hru_rand_seeds(k, 1) = priv;
    }
    for (int i = 9; i >= 1; --i) {
      int k = static_cast<int>(static_cast<float>(i) * draw_uniform(priv) + 1.0f);
      // A uniform that rounds to 1 in single precision would pick the slot past i.
      if (k > i) k = i;
      std::swap(s.wgn_stream_perm(i), s.wgn_stream_perm(k));
    }
  }

  // Runs after the shuffle because stream_seed looks slots up through the permutation.
  for (int j = 1; j <= hrus; ++j) {
    s.hru_rand_seeds(10, j) = s.hru_rand_seeds(s.wgn_stream_perm(purpose::peak_rate_halfhr), j);
    s.hru_wgn_uniform_rad(j) = draw_uniform(stream_seed(s, j, purpose::solar));
    s.hru_wgn_uniform_rain(j) = draw_uniform(stream_seed(s, j, purpose::rain_amount));
    s.hru_wgn_uniform_tmx(j) = draw_uniform(stream_seed(s, j, purpose::tmp_max));
    s.hru_wgn_uniform_tmn(j) = draw_uniform(stream_seed(s, j, purpose::tmp_min));
  }
}

void compute_mixed_exponential_scale(State& s) {
  // A copy, so the 10000 draws leave HRU 1's own stream where it was.
  int priv = stream_seed(s, 1, purpose::rain_amount);
  float sum = 0.0f;
  for (int i = 0; i < 10000; ++i) sum += std::pow(-std::log(draw_uniform(priv)), s.run_precip_mexp_exponent);
  s.run_precip_mexp_scale = sum > 0.0f ? 10100.0f / sum : 1.0f;
}

}  // namespace zelm
