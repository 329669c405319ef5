/*
 * Holds two separate optimisers. The line searches lower a scalar function along a given direction
 * and share backtrack, which works on a list of positions; they clear stalled beforehand, because
 * backtrack only ever sets it to true. The maximiser computes its own direction from jacobp_ and
 * picks the step length by halving, without calling the line searches.
 */
#include "toolkit/optimiser.h"

#include <cmath>

#include "toolkit/shapes.h"

namespace {
const char* const roundoff = "Roundoff problem in linesearch";

// The search over the coordinates pos (at least one).
void backtrack(const arma::vec& x0, double f0, const arma::vec& g, arma::vec& p, arma::vec& x,
               double& f, double maxstep, bool& stalled, kv::lineobjective phi,
               const arma::Col<unsigned int>& pos) {
    const arma::uword m = pos.n_elem;
    double len = 0;
    for (arma::uword i = 0; i < m; ++i) len += p(pos(i)) * p(pos(i));
    len = std::sqrt(len);
    if (len > maxstep)
        for (arma::uword i = 0; i < m; ++i) p(pos(i)) = (p(pos(i)) * maxstep) / len;
    // Taken after the shortening, because the decrease test and the interpolations need the slope
    // along the p actually walked.
    double slope = 0;
    for (arma::uword i = 0; i < m; ++i) slope += g(pos(i)) * p(pos(i));
    if (slope >= 0) throw roundoff;
    double r = 0;
    for (arma::uword i = 0; i < m; ++i) {
        const double a = std::abs(x0(pos(i)));
        // Entries below 1 in size are measured absolutely, so a zero causes no division. With x0 =
        // 100 and p = 1 the ratio is 0.01 and the smallest factor about 2.2e-14.
        const double rel = a >= 1 ? std::abs(p(pos(i))) / a : std::abs(p(pos(i)));
        if (rel > r) r = rel;
    }
    const double lammin = 2.220446049250313e-16 / r;

    double lam = 1, lam2 = 0, f2 = 0;
    for (;;) {
        for (arma::uword i = 0; i < m; ++i) x(pos(i)) = x0(pos(i)) + lam * p(pos(i));
        f = phi(x);
        // Tested before the decrease condition, so a step this small is rejected even if it lowers
        // phi.
        if (lam < lammin) {
            for (arma::uword i = 0; i < m; ++i) x(pos(i)) = x0(pos(i));
            stalled = true;
            return;
        }
        // With f0 = 10 and slope -2, the full step passes at f = 9.9998 or lower.
        if (f <= ((1e-4 * lam) * slope) + f0) return;
        double t;
        if (lam == 1) {
            // Minimiser of the parabola through f0, the slope at 0 and f at 1: f0 = 10, slope -2
            // and f = 12 give 2 / 8 = 0.25.
            t = -slope / (2 * (f - f0 - slope));
        } else {
            // What remains of the last two trial values after the linear part; the cubic a
            // lambda^3 + b lambda^2 is fitted to them.
            const double q1 = f - f0 - lam * slope, q2 = f2 - f0 - lam2 * slope;
            const double a = (q1 / (lam * lam) - q2 / (lam2 * lam2)) / (lam - lam2);
            const double b = (-lam2 * q1 / (lam * lam) + lam * q2 / (lam2 * lam2)) / (lam - lam2);
            if (a == 0) {
                t = -slope / (2 * b);
            } else {
                const double D = b * b - 3 * a * slope;
                // A negative D means the cubic has no stationary point, so the factor is halved.
                // The two remaining forms are the same root, chosen by the sign of b so that no
                // nearly equal numbers are subtracted.
                if (D < 0)
                    t = 0.5 * lam;
                else if (b <= 0)
                    t = (-b + std::sqrt(D)) / (3 * a);
                else
                    t = -slope / (b + std::sqrt(D));
            }
            // written so that a NaN t (from a non-finite phi) takes the bound
            t = t < 0.5 * lam ? t : 0.5 * lam;
        }
        // The current trial has to be saved before lam is cut, as the next cubic needs both
        // points.
        lam2 = lam;
        f2 = f;
        // The comparison also sends a NaN t to the lower bound, so a NaN at the full step leads to
        // 0.1.
        lam = t > 0.1 * lam ? t : 0.1 * lam;
    }
}

// A non-finite sum ranks below every other.
bool ranksabove(double S, double R) { return std::isfinite(S) && (!std::isfinite(R) || S > R); }

// Halvings tried while no trial step has a finite sum: 2^-52 d is below the
// rounding of any coordinate as large as d.
const int maxhalvings = 52;
}  // namespace

void linesearch(const arma::vec& x0, double f0, const arma::vec& g, arma::vec& p, arma::vec& x,
                double& f, double maxstep, bool& stalled, kv::lineobjective phi) {
    stalled = false;
    if (x0.n_elem < 1) throw roundoff;
    backtrack(x0, f0, g, p, x, f, maxstep, stalled, phi, seqai_(0, 1, static_cast<int>(x0.n_elem)));
}

void linesearchp(const arma::vec& x0, double f0, const arma::vec& g, arma::vec& p, arma::vec& x,
                 double& f, double maxstep, bool& stalled, kv::lineobjective phi,
                 const arma::Col<unsigned int>& idx) {
    stalled = false;
    if (idx.n_elem < 1) throw roundoff;
    backtrack(x0, f0, g, p, x, f, maxstep, stalled, phi, idx);
}

void maximize_(kv::vectorobjective fn, arma::vec& y, arma::mat& X, const arma::vec& theta0,
               int maxit, arma::vec& grad, arma::vec& thetahat, arma::mat& invJJ, arma::mat& JJ) {
    // Ones exceed the tolerance, so the first convergence test passes before a gradient exists.
    arma::vec v(theta0.n_elem, arma::fill::ones);
    arma::vec theta = theta0;
    for (int i = 1; arma::max(v) > 1e-4 && i <= maxit; ++i) {
        const arma::mat J = jacobp_(fn, y, X, theta);
        const arma::mat A = J.t() * J;
        grad = -arma::sum(J, 0).t();
        const arma::mat B = arma::inv(A);
        // The minus undoes the one in grad, so d points along the column sums of J, uphill for the
        // sum.
        const arma::vec d = -B * grad;

        arma::vec best = theta + d;
        double R = arma::accu(fn(y, X, best));
        double t = 1;
        int left = maxhalvings;
        for (;;) {
            t *= 0.5;
            arma::vec trial = theta + t * d;
            const double S = arma::accu(fn(y, X, trial));
            // Sums of -5, -3 and -4 at d, d/2 and d/4 stop the search at the third and keep d/2.
            // The count left goes down only while R is not finite.
            if (ranksabove(S, R)) {
                R = S;
                best = trial;
            } else if (std::isfinite(R) || --left == 0) {
                break;
            }
        }
        if (std::isfinite(R)) theta = best;
        v = arma::abs(grad);
    }
    thetahat = theta;
    // The loop's last J belongs to the point before its final step, so it is computed again at
    // thetahat.
    const arma::mat J = jacobp_(fn, y, X, thetahat);
    JJ = J.t() * J;
    invJJ = arma::inv(JJ);
}
