// Semiparametric additive-model samplers: the public declarations of src/semipar/.
#pragma once

#include "semipar/additiverun.h"
#include "semipar/dpmixture.h"
#include "semipar/dpmscale.h"
#include "semipar/dpchains.h"
#include "semipar/adddpm.h"
#include "semipar/gaussreg.h"
#include "semipar/gaussregc.h"
#include "semipar/tgibbs.h"
#include "semipar/treg.h"
#include "semipar/tworegime.h"
#include "semipar/binprob.h"
#include "semipar/tregmh.h"
#include "semipar/tregown.h"
