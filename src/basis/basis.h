// Spline bases and the O-U smoothness prior: the public declarations of src/basis/.
#pragma once

#include "basis/spline.h"
#include "basis/knots.h"
#include "basis/ouprior.h"
