// The random streams of the weather generator and their deviates.
#include "weather/random_streams.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(RandomStreams, ASeedCodeReseedsHruOneAndShufflesThePurposes) {
  auto a = streams_state(2, 1);
  std::vector<int> perm;
  for (int p = 1; p <= 9; ++p) perm.push_back(a->wgn_stream_perm(p));
  std::vector<int> sorted = perm;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_NE(perm, sorted);

  // HRU 1 has new seeds in its untouched slots; HRU 2 keeps the defaults there.
  const int untouched[] = {a->wgn_stream_perm(1), a->wgn_stream_perm(4), a->wgn_stream_perm(5),
                           a->wgn_stream_perm(6), a->wgn_stream_perm(7)};
  for (int k : untouched) {
    EXPECT_NE(a->hru_rand_seeds(k, 1), defaults[k - 1]) << k;
    EXPECT_EQ(a->hru_rand_seeds(k, 2), defaults[k - 1]) << k;
  }
  for (int j = 1; j <= 2; ++j) EXPECT_EQ(a->hru_rand_seeds(10, j), a->hru_rand_seeds(a->wgn_stream_perm(6), j));

  // The same code gives the same streams, another code others.
  auto b = streams_state(2, 1);
  auto c = streams_state(2, 2);
  bool differs = false;
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(a->hru_rand_seeds(k, 1), b->hru_rand_seeds(k, 1));
    differs = differs || a->hru_rand_seeds(k, 1) != c->hru_rand_seeds(k, 1);
  }
  EXPECT_TRUE(differs);

  // Initialising again restarts the streams from the defaults.
  a->run_random_cycles = 0;
  init_random_streams(*a);
  EXPECT_EQ(a->hru_rand_seeds(1, 1), defaults[0]);
  EXPECT_EQ(a->wgn_stream_perm(9), 9);
}

TEST(RandomStreams, MixedExponentialScale) {
  auto s = streams_state(1, 0);
  const int seed_before = stream_seed(*s, 1, purpose::rain_amount);
  s->run_precip_mexp_exponent = 1.0f;
  compute_mixed_exponential_scale(*s);
  EXPECT_NEAR(s->run_precip_mexp_scale, 1.01f, 0.03f);
  EXPECT_EQ(stream_seed(*s, 1, purpose::rain_amount), seed_before);

  // The scale brings the sample mean of (-ln u)^e x scale to 1.01.
  s->run_precip_mexp_exponent = 1.3f;
  compute_mixed_exponential_scale(*s);
  int seed = seed_before;
  double sum = 0.0;
  for (int i = 0; i < 10000; ++i) sum += std::pow(-std::log(draw_uniform(seed)), 1.3f) * s->run_precip_mexp_scale;
  EXPECT_NEAR(sum / 10000, 1.01, 1e-3);
}

}  // namespace
}  // namespace zelm
