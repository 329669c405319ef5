// Semiparametric additive-model samplers: the public declarations of src/semipar/.
#pragma once

#include "semipar/dpmixture.h"
