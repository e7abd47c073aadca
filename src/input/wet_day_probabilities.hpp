#pragma once
// The wet-day probabilities of a month of generator statistics, as the generator uses them.

namespace zelm {

struct WetDayProbabilities {
  float wet_after_dry = 0.0f;
  float wet_after_wet = 0.0f;
  float wet_days = 0.0f;  // mean wet days of the month
};

// Probabilities that contradict each other (wet after wet not above wet after dry, or wet
// after dry 0) are replaced by ones made from the wet days; otherwise the wet days follow from
// the chain. The wet days are never 0, for the divisions that follow.
inline WetDayProbabilities repair_wet_day_probabilities(float wet_after_dry, float wet_after_wet, float wet_days,
                                                        float days_in_month) {
  float p1 = wet_after_dry;
  float p2 = wet_after_wet;
  float w = wet_days;
  if (p2 <= p1 || p1 <= 0.0f) {
    if (w < 0.1f) w = 0.1f;
    p1 = 0.75f * w / days_in_month;
    p2 = p1 + 0.25f;
  } else {
    w = days_in_month * p1 / (1.0f - p2 + p1);
  }
  if (w <= 0.0f) w = 0.001f;
  return {p1, p2, w};
}

}  // namespace zelm
