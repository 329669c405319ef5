// Coefficient blocks of a linear regression with normal errors and a normal
// prior: the posterior precision B1inv, covariance B1 = B1inv^-1 and mean
// b1, and draws from N(b1, B1).
//
// The prior is given by its precision B0inv and B0invb0 = B0inv b0. The
// update members return B1inv and write b1 and B1. The draw members write
// b1, B1, B1inv and lnord: with flag 1 lnord = log N(betastar; b1, B1),
// otherwise 0 (betastar is then not read); the ordinate draws nothing, so
// the random stream does not depend on the flag. Reference outputs must be
// objects other than the inputs. n and k are read only where stated.
#pragma once

#include <RcppArmadillo.h>

#include "toolkit/vekreg.h"

// B1inv = X'X / s2 + B0inv, b1 = B1 (X'y / s2 + B0invb0).
arma::mat betaregupdate_(const arma::vec& y, int n, const arma::mat& X, int k, double s2,
                         const arma::vec& B0invb0, const arma::mat& B0inv, arma::vec& b1,
                         arma::mat& B1);
// One regressor x, all results scalars.
double betaregupdate_(const arma::vec& y, int n, const arma::vec& x, int k, double s2,
                      double B0invb0, double B0inv, double& b1, double& B1);
// Two samples sharing the coefficients, with error variances s2a and s2b.
arma::mat betaregupdate_(const arma::vec& y1, const arma::vec& y2, const arma::mat& X1,
                         const arma::mat& X2, double s2a, double s2b, const arma::vec& B0invb0,
                         const arma::mat& B0inv, arma::vec& b1, arma::mat& B1);
// From the cross-products Xy = X'y and XX = X'X.
arma::mat betaregupdate1_(const arma::vec& Xy, int n, const arma::mat& XX, int k, double s2,
                          const arma::vec& B0invb0, const arma::mat& B0inv, arma::vec& b1,
                          arma::mat& B1);

// Precision form: b1 + R^-1 z with R'R = B1inv (through rndmvn1_), as many
// normals as b1 has elements.
arma::vec betareggen_(const arma::vec& y, int n, const arma::mat& X, int k, double s2,
                      const arma::vec& B0invb0, const arma::mat& B0inv, const arma::vec& betastar,
                      int flag, arma::vec& b1, arma::mat& B1, arma::mat& B1inv, double& lnord);
// b1 + sqrt(B1) z, one normal.
double betareggen_(const arma::vec& y, int n, const arma::vec& x, int k, double s2, double B0invb0,
                   double B0inv, double betastar, int flag, double& b1, double& B1, double& B1inv,
                   double& lnord);
// Covariance form: b1 + R'z with R'R = B1 and z k normals (k must be the
// number of coefficients); the same normals give another vector than the
// precision form.
arma::vec betareggen_(const arma::vec& y1, const arma::vec& y2, const arma::mat& X1,
                      const arma::mat& X2, int k, double s2a, double s2b, const arma::vec& B0invb0,
                      const arma::mat& B0inv, const arma::vec& betastar, int flag, arma::vec& b1,
                      arma::mat& B1, arma::mat& B1inv, double& lnord);
arma::vec betareggen1_(const arma::vec& Xy, int n, const arma::mat& XX, int k, double s2,
                       const arma::vec& B0invb0, const arma::mat& B0inv, const arma::vec& betastar,
                       int flag, arma::vec& b1, arma::mat& B1, arma::mat& B1inv, double& lnord);

// Joint draw under the conjugate prior beta | s2 ~ N(b0, s2 B0inv^-1),
// s2 ~ IG(nu0/2, d0/2), from yy = y'y, Xy and XX: with P1 = XX + B0inv,
// b1 = P1^-1 (Xy + B0invb0), s2 ~ IG((n + nu0)/2, (d0 + yy + b0'B0inv b0 -
// b1'P1 b1)/2) from one gamma variate, then beta = b1 + sqrt(s2) R'z with
// R'R = P1^-1 and k normals. Writes betadraw and s2draw; with flag 1 also
// the log ordinates pdfs2star (of s2star) and pdfbstar (of betastar given
// s2star), whose sum is the joint log posterior at (betastar, s2star);
// otherwise those two stay unset.
vekreg betas2reggen1_(double yy, const arma::vec& Xy, int n, const arma::mat& XX, int k,
                      const arma::vec& b0, const arma::vec& B0invb0, const arma::mat& B0inv,
                      double nu0, double d0, const arma::vec& betastar, double s2star, int flag);
