// Positions, selection between bounds, positions of extremes and category
// codes. Positions are 0-based and ascending.
#pragma once

#include <RcppArmadillo.h>

arma::Col<unsigned int> findnz_(const arma::vec& x);
arma::Col<unsigned int> findz_(const arma::vec& x);

// Bound selection: with test 1 on a and test 2 on b, a position is selected
// when both tests have the same truth value. So NaN elements are always
// selected, and for a above b the stretch between b and a is. x must have as
// many rows as y (Y).
// Tests x > a and x < b.
arma::Col<unsigned int> findind_(const arma::vec& x, double a, double b);
// Tests x >= a and x < b.
arma::Col<unsigned int> findindge_(const arma::vec& x, double a, double b);
// The selected elements of y (rows of Y), their positions written to idx.
// Tests x >= a and x <= b.
arma::vec selifgele_(const arma::vec& y, const arma::vec& x, double a, double b,
                     arma::Col<unsigned int>& idx);
// Tests x > a and x < b.
arma::vec selifgtlt_(const arma::vec& y, const arma::vec& x, double a, double b,
                     arma::Col<unsigned int>& idx);
arma::vec selif_(const arma::vec& y, const arma::vec& x, double a, double b,
                 arma::Col<unsigned int>& idx);
arma::mat selif_(const arma::mat& Y, const arma::vec& x, double a, double b,
                 arma::Col<unsigned int>& idx);
// Tests x >= a and x < b.
arma::vec selifge_(const arma::vec& y, const arma::vec& x, double a, double b,
                   arma::Col<unsigned int>& idx);
arma::mat selifge_(const arma::mat& Y, const arma::vec& x, double a, double b,
                   arma::Col<unsigned int>& idx);

// Position of the largest (smallest) element, NaN skipped; the first one
// when the extreme is tied. All-NaN input has no such position and throws.
int maxindcc_(const arma::vec& x);
int minindcc_(const arma::vec& x);
// The same for each column of X.
arma::Col<int> maxindc_(const arma::mat& X);
arma::Col<int> minindc_(const arma::mat& X);

// Category codes for n cut points c: n - 1 when x equals the largest cut
// point, else the first j in 1..n-1 with x < c_j, else 0.
int catind_(double x, const arma::vec& c);
arma::vec catind_(const arma::vec& x, const arma::vec& c);
// The code less one (0 still where no rule applies).
int catinds_(double x, const arma::vec& c);
