// Matrix and numerical toolkit: the public declarations of src/toolkit/.
#pragma once

#include "toolkit/argchecks.h"
#include "toolkit/vekreg.h"
#include "toolkit/shapes.h"
#include "toolkit/joins.h"
#include "toolkit/reshape.h"
#include "toolkit/packed.h"
#include "toolkit/groups.h"
#include "toolkit/reductions.h"
#include "toolkit/selection.h"
#include "toolkit/unique.h"
#include "toolkit/linalg.h"
#include "toolkit/progress.h"
#include "toolkit/sweeps.h"
#include "toolkit/modchol.h"
#include "toolkit/derivatives.h"
#include "toolkit/optimiser.h"
