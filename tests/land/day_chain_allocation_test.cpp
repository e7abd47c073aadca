// The HRU day chain allocates nothing: a counting operator new around one day of a small
// basin with canopy, snow bands, sub-daily Green & Ampt runoff and the unit hydrograph.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "land/subbasin_command.hpp"
#include "land_fixture.hpp"
#include "run/resets.hpp"
#include "state/state.hpp"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  if (counting) ++allocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(n == 0 ? 1 : n);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace zelm {
namespace {

TEST(DayChainAllocation, ADayOfEveryHruAllocatesNothing) {
  auto s = testing::land_store({.subbasins = 2, .hrus_per_subbasin = 2, .steps = 24});
  s->plt_code(2) = "PAST";
  s->plt_max_lai(2) = 3.0f;
  s->sub_uh_len(1) = s->sub_uh_len(2) = 3;
  for (int k = 1; k <= 2; ++k) {
    s->sub_uh(k, 1) = 0.3f;
    s->sub_uh(k, 2) = 0.5f;
    s->sub_uh(k, 3) = 0.2f;
    s->sub_band_snowfall_tmp(1, k) = 1.0f;
  }
  s->sub_band_elev_m(1, 2) = 800.0f;
  s->sub_band_frac(1, 2) = 0.6f;
  s->sub_band_frac(2, 2) = 0.4f;
  s->sub_band_frac(3, 2) = -1.0f;
  // The weather of the day, set after the run control has cleared the day.
  auto weather = [&s] {
    for (int j = 1; j <= 4; ++j) {
      s->hru_plant_id(j) = 2;
      s->hru_lai(j) = 2.0f;
      s->hru_canopy_max_mm(j) = 3.0f;
      s->hru_precip(j) = 48.0f;
      s->hru_tmp_av(j) = 4.0f;
      s->hru_tmp_mx(j) = 9.0f;
      s->sol_ksat(1, j) = 0.1f;
      s->sol_porosity(1, j) = 0.4f;
      s->hru_ga_suction_mm(j) = 80.0f;
      for (int k = 1; k <= 24; ++k) s->hru_step_precip(k, j) = k >= 6 && k <= 11 ? 8.0f : 0.0f;
      for (int b = 1; b <= 2; ++b) {
        s->hru_band_precip(b, j) = 48.0f;
        s->hru_band_tmp_av(b, j) = b == 1 ? 3.0f : -2.0f;
        s->hru_band_tmp_mx(b, j) = 8.0f;
      }
    }
  };
  auto one_day = [&s, &weather] {
    reset_daily_state(*s);
    weather();
    for (int k = 1; k <= 2; ++k) {
      testing::select_subbasin(*s, k);
      execute_subbasin_command(*s);
    }
  };
  one_day();  // function-local constants are built on their first use
  ASSERT_GT(s->hyd_day(29, 1), 0.0f);
  counting = true;
  one_day();
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_GT(s->hyd_day(29, 2), 0.0f);
  EXPECT_GT(s->hru_sno(3), 0.0f);
}

}  // namespace
}  // namespace zelm
