// Likelihoods and conditional updates: the public declarations of src/updates/.
#pragma once

#include "updates/betadraws.h"
#include "updates/crossdraws.h"
#include "updates/dpclusters.h"
#include "updates/latent.h"
#include "updates/likdp.h"
#include "updates/liktype.h"
#include "updates/loglik.h"
#include "updates/logtscale.h"
#include "updates/mhstep.h"
#include "updates/nugrid.h"
#include "updates/priordens.h"
#include "updates/regstart.h"
#include "updates/scaledraws.h"
#include "updates/skewnormal.h"
