#include "toolkit/sweeps.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "toolkit/progress.h"

void checksweeps(const char* who, int n0, int m) {
    if (n0 < 0 || m < 1)
        throw std::invalid_argument(std::string(who) +
                                    "(): needs n0 >= 0 burn-in and m >= 1 kept sweeps");
}

void checkobservations(const char* who, int n, int k) {
    if (n <= k)
        throw std::invalid_argument(std::string(who) + "(): needs more observations (" +
                                    std::to_string(n) + ") than regressors (" +
                                    std::to_string(k) + ")");
}

void checkdf(const char* who, double nu) {
    if (!(nu > 0.0) || !std::isfinite(nu))
        throw std::invalid_argument(std::string(who) +
                                    "(): the degrees of freedom must be > 0 and finite");
}

bool printsweep(int n0, int i, int every) {
    if (every <= 0) return false;
    const int g = n0 + i + 1;
    if (g % every != 0) return false;
    printitem("this is g" + std::to_string(g));
    return true;
}
