// Probability distributions: the public declarations of src/distributions/.
#pragma once

#include "distributions/rngscope.h"
#include "distributions/uniform.h"
#include "distributions/gammavariates.h"
#include "distributions/normaldens.h"
#include "distributions/gammadens.h"
#include "distributions/tdens.h"
#include "distributions/moments.h"
#include "distributions/pdfavg.h"
#include "distributions/cdf.h"
#include "distributions/mvvariates.h"
#include "distributions/discrete.h"
#include "distributions/truncnormal.h"
#include "distributions/mvdens.h"
#include "distributions/truncdens.h"
#include "distributions/tvariates.h"
#include "distributions/smallgamma.h"
