// Matrix and numerical toolkit: the public declarations of src/toolkit/.
#pragma once

#include "toolkit/vekreg.h"
#include "toolkit/shapes.h"
