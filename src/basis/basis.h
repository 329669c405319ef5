// Spline bases and the O-U smoothness prior: the public declarations of src/basis/.
#pragma once

#include "basis/spline.h"
#include "basis/knots.h"
#include "basis/blocks.h"
#include "basis/ouprior.h"
#include "basis/checks.h"
#include "basis/design.h"
#include "basis/range.h"
#include "basis/rdd.h"
#include "basis/priorscale.h"
