// R entry points and estimation drivers: the public declarations of src/entry/.
#pragma once

#include "entry/frame.h"
#include "entry/args.h"
#include "entry/results.h"
#include "entry/est0.h"
#include "entry/probest0.h"
#include "entry/routines.h"
