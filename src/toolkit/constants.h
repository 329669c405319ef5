// Mathematical constants, once for the library. pi, log 2 and log pi are
// R's own (Rmath's M_PI, M_LN2 and twice M_LN_SQRT_PI). log(2 pi) and
// log(sqrt(2 pi)) keep the values the densities have always used, one unit
// in the last place below R's M_LN_2PI and M_LN_SQRT_2PI (the nearest
// doubles), so that every density and log marginal likelihood stays as it
// was to the last bit.
#pragma once

#include <Rmath.h>

namespace kv {

constexpr double pi = M_PI;
constexpr double ln2 = M_LN2;
constexpr double lnpi = 2.0 * M_LN_SQRT_PI;
constexpr double ln2pi = 1.8378770664093453;
constexpr double lnsqrt2pi = 0.9189385332046727;
// A formula whose terms cancel is kept as written while their magnitudes
// sum to at most this bound, 2^22: each term then rounds by at most
// 2^22 * 2^-53, so the few roundings of the formula stay below about 2^-30
// (1e-9), and ordinary input gives the values it always has. Beyond the
// bound the log densities and the log marginal likelihoods switch to a form
// without the cancellation.
constexpr double cancelbound = 4194304.0;
static_assert(ln2pi < M_LN_2PI && lnsqrt2pi < M_LN_SQRT_2PI && ln2pi == 2.0 * lnsqrt2pi,
              "log(2 pi) and log(sqrt(2 pi)) lie just below R's values");

}  // namespace kv
