// Knot grids built from the data.
#pragma once

#include <RcppArmadillo.h>

// Knots from a to b on the grid of n equally spaced points, adapted to the
// data x: a grid point closing a stretch that holds more than c observations
// is a knot; a stretch with 1..c observations moves its knot onto the
// observation c + 1 places beyond the stretch's first one (at most the
// largest); an empty stretch is skipped. The grid always ends at b and is
// strictly increasing when a = min x and b = max x; a grid point within
// rounding of b (4 n eps max(|a|, |b|)) is b, so no stretch is narrower.
arma::vec seqa1mixed0_(arma::vec x, double a, double b, int n, int c);

// Two-resolution grid: a fine segment from a (nfine nominal points up to the
// first step at or beyond min x + w, minimum count cfine; a thin stretch
// moved past the data is an index error), then the grid above from its last
// knot to max x (ncoarse points, minimum count ccoarse). flag == 0 runs the
// mirror image downward from a, the fine segment reaching max x - w and the
// coarse one min x; the result always increases.
arma::vec seqa1mixed_(arma::vec x, double a, double w, int ncoarse, int nfine, int flag,
                      int ccoarse, int cfine);
// The same starting at min x (flag != 0) or max x (flag == 0).
arma::vec seqa1mixed_(arma::vec x, double w, int ncoarse, int nfine, int flag, int ccoarse,
                      int cfine);

// Equally spaced grid from a to b. With s != 0 it is split at a + s
// (flag != 0) or b - s (flag == 0): npiece points on the piece at that end
// and nmain intervals on the rest, the join point once. mode == 1 puts v in
// place of the end point at the piece's end (a for flag != 0, b otherwise).
arma::vec seqa1_(double a, double b, double v, double s, int nmain, int npiece, int flag,
                 int mode);

// The sample quantiles of x at a - 1 equally spaced levels from 0 to 1, with
// x0 in front (flag != 0) or at the end (flag == 0).
arma::vec seqa1q_(arma::vec x, double x0, int a, int flag);

// Sample quantiles of x with c added at one end, on two grids of levels
// split at d: flag != 0 adds c in front and takes e + 1 knots at levels
// 0..d and n - 1 above d; flag == 0 appends c and takes n knots at levels
// 0..d and e above d. n + e knots in both cases.
arma::vec makeK_(arma::vec x, double c, double d, int n, int e, int flag);
