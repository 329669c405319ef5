/*
 * Refuses bad run settings by throwing std::invalid_argument with a message built from the
 * caller's name or label, and announces progress blocks. The checks keep no state and return
 * nothing on success, so a sampler calls them before its first allocation or draw. The narrower
 * checks build on the broader ones, which run first and so decide which message a doubly bad
 * argument gets. The memory check alone depends on the machine, through memoryleft().
 */
#include "toolkit/sweeps.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "toolkit/argchecks.h"
#include "toolkit/memory.h"
#include "toolkit/progress.h"

#include <RcppArmadillo.h>
#include <cstdio>

namespace kv {

void checksweeps(const char* who, int n0, int m) {
    if (n0 < 0 || m < 1)
        throw std::invalid_argument(std::string(who) +
                                    "(): needs n0 >= 0 burn-in and m >= 1 kept sweeps");
}

void checknsesweeps(const char* who, int n0, int m) {
    checksweeps(who, n0, m);
    // The smallest m accepted is 21.
    if (m <= 20)
        throw std::invalid_argument(std::string(who) + "(): needs m > 20 kept sweeps, the lag "
                                    "window of the numerical standard error; m is " +
                                    std::to_string(m));
}

namespace {

std::string gib(double bytes, int digits = 3) {
    char s[48];
    std::snprintf(s, sizeof s, "%.*g GiB", digits, bytes / 1073741824.0);
    return s;
}

// need and left in GiB with as many significant digits (3 at least) as it
// takes for them to read differently.
void gibapart(double need, double left, std::string& a, std::string& b) {
    // Two close figures can round alike: 16.004 and 16.001 both print as 16 at 3 and 4 digits and
    // part at 5. Digits grow only while the texts agree, and 17 tell any two different doubles
    // apart, so the loop ends there at the latest.
    int digits = 3;
    do {
        a = gib(need, digits);
        b = gib(left, digits);
    } while (a == b && ++digits <= 17);
}

}  // namespace

void checkdrawmemory(const std::string& what, int m, double n, double bytes, double rows) {
    const double most = static_cast<double>(ARMA_MAX_UWORD);
    // rows is a double, so the product is formed in floating point and cannot wrap as an int
    // product could.
    if (rows * m > most)
        throw std::invalid_argument(what + " = " + std::to_string(m) + " kept sweeps: the draws "
                                    "of " + std::to_string(static_cast<long long>(rows)) +
                                    " parameters would hold more elements than the matrix "
                                    "library can index (" +
                                    std::to_string(static_cast<long long>(most)) +
                                    "); the draws and their summaries need " + gib(bytes));
    const memorybound left = memoryleft();
    // A need equal to what is left passes, so the two figures in the message always differ.
    if (bytes > left.bytes) {
        std::string need, room;
        gibapart(bytes, left.bytes, need, room);
        const std::string limit = left.limit > 0.0 ? " (" + gib(left.limit) + ")" : "";
        throw std::invalid_argument(what + " = " + std::to_string(m) + " kept sweeps of " +
                                    std::to_string(static_cast<long long>(n)) +
                                    " observations: the fit needs " + need +
                                    " beside its data and design, more than the " + room + " " +
                                    left.what + limit);
    }
}

void checkobservations(const char* who, int n, int k) {
    // Passing leaves n - k at least 1, a valid divisor.
    if (n <= k)
        throw std::invalid_argument(std::string(who) + "(): needs more observations (" +
                                    std::to_string(n) + ") than regressors (" +
                                    std::to_string(k) + ")");
}

const char* const toverflow =
    "a t(nu) variate (a t error, a t link's latent value) passes the largest double with "
    "probability 1.7e-62 a draw, and 5.5e-6 at 0.017, where t-link fits began to fail";

void checkdfpositive(const char* who, double nu) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too.
    if (!(nu > 0.0) || !std::isfinite(nu))
        throw std::invalid_argument(std::string(who) +
                                    "(): the degrees of freedom must be > 0 and finite");
    checkdfabovemin(std::string(who) + "(): the degrees of freedom nu", nu, toverflow);
}

void checkdfgrid(const std::string& what, const arma::vec& nugrid) {
    checkpositive(what, nugrid);
    // Elements are named from 1 in the message, and the first one below the bound ends the loop.
    for (arma::uword i = 0; i < nugrid.n_elem; ++i)
        checkdfabovemin(what + " element " + std::to_string(i + 1), nugrid(i), toverflow);
}

void checkdfabovemin(const std::string& what, double nu, const char* draws) {
    // The bound itself is accepted. NaN would pass this comparison, so checkdfpositive rules it
    // out beforehand.
    if (nu < mindf)
        throw std::invalid_argument(what + " = " + showvalue(nu) + " is below 0.2, where " +
                                    draws);
}

bool printifblockcloses(int n0, int i, int every) {
    // Returning here also keeps a zero interval out of the remainder below.
    if (every <= 0) return false;
    // With n0 = 100 and every = 50, sweep i = -51 gives g = 50 and closes the first block, still
    // within burn-in.
    const int g = n0 + i + 1;
    if (g % every != 0) return false;
    printitem("this is g" + std::to_string(g));
    return true;
}

}  // namespace kv
