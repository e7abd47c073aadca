// The random streams of the weather generator and their deviates.
#include "weather/random_streams.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <memory>
#include <vector>

#include "../support/small_store.hpp"
#include "state/allocation.hpp"
#include "state/state.hpp"
#include "weather/weather.hpp"

namespace zelm {
namespace {

constexpr int defaults[9] = {748932582,  1985072130, 1631331038, 67377721, 366304404,
                             1094585182, 1767585417, 1980520317, 392682216};

std::unique_ptr<State> streams_state(int hrus, int cycles) {
  ModelDimensions d = testing::unit_dimensions();
  d.hru_count = hrus;
  auto s = testing::allocated_store(d);
  s->run_random_cycles = cycles;
  init_random_streams(*s);
  return s;
}

int advanced(int seed) {
  draw_uniform(seed);
  return seed;
}

TEST(RandomStreams, MinimalStandardGenerator) {
  int seed = 1;
  EXPECT_EQ(draw_uniform(seed), static_cast<float>(16807 * 4.656612875e-10));
  EXPECT_EQ(seed, 16807);
  seed = 8;
  draw_uniform(seed);
  EXPECT_EQ(seed, 134456);

  seed = 1;
  float u = 0.0f;
  for (int i = 0; i < 10000; ++i) u = draw_uniform(seed);
  EXPECT_EQ(seed, 1043618065);
  EXPECT_EQ(u, static_cast<float>(1043618065 * 4.656612875e-10));

  // Schrage's form never overflows: the largest seed still gives a seed in range.
  seed = 2147483646;
  draw_uniform(seed);
  EXPECT_GT(seed, 0);
}

TEST(RandomStreams, NormalDeviatesHaveUnitMoments) {
  // Independent pairs, and a stream that keeps its uniform (consecutive deviates share one).
  for (bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "kept uniform" : "independent pairs");
    int seed = 1985072130;
    float keep = draw_uniform(seed);
    double sum = 0.0, sum2 = 0.0;
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
      float z;
      if (kept) {
        z = draw_stream_normal(seed, keep);
      } else {
        const float u1 = draw_uniform(seed);
        z = draw_normal(u1, draw_uniform(seed));
      }
      sum += z;
      sum2 += static_cast<double>(z) * z;
    }
    const double mean = sum / n;
    const double var = sum2 / n - mean * mean;
    EXPECT_NEAR(mean, 0.0, 0.01);
    EXPECT_NEAR(var, 1.0, 0.02);
  }
  EXPECT_FLOAT_EQ(draw_normal(std::exp(-0.5f), 0.0f), 1.0f);
  EXPECT_NEAR(draw_normal(std::exp(-0.5f), 0.5f), -1.0f, 1e-5f);
}

// The inverse distribution of the triangle (a, c, b) = (0.1, 0.4, 0.9): x = a + sqrt(u (b - a)
// (c - a)) up to F(c) = 0.375, else b - sqrt((1 - u)(b - a)(b - c)), times c / mean (mean
// 0.46667). Seeds picked so that the next uniform is 0.2, 0.3, 0.7 and 0.5 (16807 x seed mod
// 2^31 - 1 = 429496729, 644245094, 1503238553 and 1073741824).
TEST(RandomStreams, TriangularDeviatesByTheInverseDistribution) {
  const struct {
    int seed;
    float deviate;
  } cases[] = {{1584412847, 0.2735049f},   // x = 0.1 + sqrt(0.048) = 0.319089
               {2006715947, 0.3157098f},   // x = 0.1 + sqrt(0.072) = 0.368328, below F(c)
               {140767700, 0.4745056f},   // x = 0.9 - sqrt(0.12) = 0.553590
               {703838500, 0.3881026f}};  // x = 0.9 - sqrt(0.2) = 0.452786, past F(c)
  for (const auto& c : cases) {
    int seed = c.seed;
    EXPECT_NEAR(draw_triangular(0.1f, 0.4f, 0.9f, seed), c.deviate, 2e-6f) << c.seed;
  }
}

TEST(RandomStreams, TriangularDeviatesStayInsideTheirBounds) {
  struct Case {
    float lower, mode, upper, mean;  // mean < 0: not checked
    float top;                        // largest value expected
  };
  const std::vector<Case> cases = {
      {0.05f, 0.25f, 0.95f, 0.25f, 0.99f},    // the time-to-peak draw: its mean is the mode
      {0.02083f, 0.9f, 1.0f, -1.0f, 0.9999999f},  // 1 or more is held at 0.99
      {0.02083f, 0.0f, 0.5f, -1.0f, 0.001f},  // a mode of 0 is held at 0.001
      {0.3f, 0.3f, 0.3f, -1.0f, 0.99f},       // no range at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    int seed = 1094585182;
    double sum = 0.0;
    float lo = 1.0f, hi = 0.0f;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
      const float x = draw_triangular(c.lower, c.mode, c.upper, seed);
      ASSERT_FALSE(std::isnan(x));
      lo = std::min(lo, x);
      hi = std::max(hi, x);
      sum += x;
    }
    EXPECT_GE(lo, 0.001f);
    EXPECT_LE(hi, c.top);
    if (c.mean >= 0.0f) {
      EXPECT_NEAR(sum / n, c.mean, 0.005);
    }
  }
}

TEST(RandomStreams, SeedCodeZeroGivesTheDefaultStreams) {
  auto s = streams_state(3, 0);
  for (int p = 1; p <= 9; ++p) EXPECT_EQ(s->wgn_stream_perm(p), p);
  for (int j = 1; j <= 3; ++j) {
    SCOPED_TRACE(j);
    // Slots 2, 3, 8 and 9 have given the kept uniforms their first draw.
    for (int k : {1, 4, 5, 6, 7}) EXPECT_EQ(s->hru_rand_seeds(k, j), defaults[k - 1]);
    for (int k : {2, 3, 8, 9}) EXPECT_EQ(s->hru_rand_seeds(k, j), advanced(defaults[k - 1]));
    EXPECT_EQ(s->hru_rand_seeds(10, j), 1094585182);
    int seed = defaults[1];
    EXPECT_EQ(s->hru_wgn_uniform_rad(j), draw_uniform(seed));
    seed = defaults[2];
    EXPECT_EQ(s->hru_wgn_uniform_rain(j), draw_uniform(seed));
    seed = defaults[7];
    EXPECT_EQ(s->hru_wgn_uniform_tmx(j), draw_uniform(seed));
    seed = defaults[8];
    EXPECT_EQ(s->hru_wgn_uniform_tmn(j), draw_uniform(seed));
  }
}

// Expected seeds and permutations from a short python3 script of the published steps: the
// private seed 64298628 drawn by Schrage's generator; for each slot j, n = trunc(100 x code x u)
// further draws, then slot j of HRU 1 = the private seed; the shuffle swaps entries i and
// trunc(i u + 1) for i = 9 down to 1; slot 10 copies slot perm(6); slots perm(2), perm(3),
// perm(8) and perm(9) then advance by one draw for the kept uniforms.
TEST(RandomStreams, ASeedCodeReseedsHruOneAndShufflesThePurposes) {
  struct Case {
    int code;
    std::array<int, 9> perm;
    std::array<int, 10> hru1, hru2;
  };
  const std::vector<Case> cases = {
      {1,
       {5, 8, 3, 9, 4, 7, 6, 2, 1},
       {111944466, 406502709, 1513681060, 733417014, 1260529750, 1618608510, 676848178, 411523358, 232807808,
        676848178},
       {908250607, 1948832765, 857034417, 67377721, 366304404, 1094585182, 1767585417, 608439319, 392682216,
        1767585417}},
      {2,
       {6, 7, 1, 3, 8, 4, 9, 5, 2},
       {1178039366, 861825523, 694797295, 547819810, 547763113, 1347978558, 351428631, 1369123395, 1084305138,
        547819810},
       {908250607, 1948832765, 1631331038, 67377721, 1789985726, 1094585182, 1666814568, 1980520317, 392682216,
        67377721}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto s = streams_state(2, c.code);
    for (int p = 1; p <= 9; ++p) EXPECT_EQ(s->wgn_stream_perm(p), c.perm[p - 1]) << "purpose " << p;
    for (int k = 1; k <= 10; ++k) {
      EXPECT_EQ(s->hru_rand_seeds(k, 1), c.hru1[k - 1]) << "HRU 1 slot " << k;
      EXPECT_EQ(s->hru_rand_seeds(k, 2), c.hru2[k - 1]) << "HRU 2 slot " << k;
    }
    // The kept rain uniform is the draw that advanced its slot.
    const int rain_slot = c.perm[2];
    EXPECT_EQ(s->hru_wgn_uniform_rain(2), static_cast<float>(c.hru2[rain_slot - 1] * 4.656612875e-10));

    // A run of one HRU reseeds it the same way.
    auto one = streams_state(1, c.code);
    for (int p = 1; p <= 9; ++p) EXPECT_EQ(one->wgn_stream_perm(p), c.perm[p - 1]) << "one HRU, purpose " << p;
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(one->hru_rand_seeds(k, 1), c.hru1[k - 1]) << "one HRU, slot " << k;

    // Initialising again restarts the streams from the defaults.
    s->run_random_cycles = 0;
    init_random_streams(*s);
    EXPECT_EQ(s->hru_rand_seeds(1, 1), defaults[0]);
    EXPECT_EQ(s->wgn_stream_perm(9), 9);
  }
}

// Expected scales from a short python3 script of the published steps in single precision:
// 10100 over the sum of (-ln u)^e of 10000 uniforms drawn by Schrage's generator from HRU 1's
// rain-amount seed 1631331038 after its one draw at initialisation (857034417).
TEST(RandomStreams, MixedExponentialScale) {
  for (auto [exponent, scale] : {std::pair{1.0f, 1.017217f}, std::pair{1.3f, 0.8749392f}}) {
    SCOPED_TRACE(exponent);
    auto s = streams_state(1, 0);
    const int seed_before = stream_seed(*s, 1, purpose::rain_amount);
    ASSERT_EQ(seed_before, 857034417);
    s->run_precip_mexp_exponent = exponent;
    compute_mixed_exponential_scale(*s);
    EXPECT_NEAR(s->run_precip_mexp_scale, scale, 2e-6f);
    EXPECT_EQ(stream_seed(*s, 1, purpose::rain_amount), seed_before);  // drawn from a copy
  }
}

}  // namespace
}  // namespace zelm
