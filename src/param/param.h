// Parametric regression samplers: the public declarations of src/param/.
#pragma once

#include "param/regstart.h"
#include "param/linreg.h"
#include "param/tlinreg.h"
#include "param/probit.h"
#include "param/conjugate.h"
#include "param/groupvar.h"
