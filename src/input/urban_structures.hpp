#pragma once
// Sizing of the urban stormwater structures' outlets.

namespace zelm {

// A rectangular weir opening of width-to-height ratio r that passes `design_flow` (m3/s)
// with discharge coefficient c, from Q = 1.84 c W H^1.5; 0 x 0 without a flow or a shape.
struct WeirOpening {
  float width = 0.0f, height = 0.0f;
};
WeirOpening size_weir_stage(float ratio, float design_flow, float coef);
// The diameter (m) of a circular orifice passing `design_flow` with coefficient c.
float size_orifice(float design_flow, float coef);

}  // namespace zelm
