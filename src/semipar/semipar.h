// Semiparametric additive-model samplers: the public declarations of src/semipar/.
#pragma once

#include "semipar/chain.h"
#include "semipar/dpmixture.h"
#include "semipar/dpmscale.h"
#include "semipar/gaussreg.h"
#include "semipar/treg.h"
#include "semipar/binprob.h"
