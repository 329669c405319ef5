// Knot grids built from the data.
#pragma once

#include <RcppArmadillo.h>

// Knots from a to b on the grid of n equally spaced points, adapted to the
// data x: a grid point closing a stretch that holds more than c observations
// is a knot; a stretch with 1..c observations moves its knot onto the
// observation c + 1 places beyond the stretch's first one (at most the
// largest); an empty stretch is skipped. The grid always ends at b and is
// strictly increasing when a = min x and b = max x.
arma::vec seqa1mixed0_(arma::vec x, double a, double b, int n, int c);
