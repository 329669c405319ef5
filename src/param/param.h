// Parametric and multi-equation samplers: the public declarations of src/param/.
#pragma once

#include "param/linreg.h"
#include "param/tlinreg.h"
#include "param/probit.h"
#include "param/conjugate.h"
#include "param/groupvar.h"
#include "param/iv.h"
#include "param/kronupdates.h"
#include "param/panel.h"
#include "param/poissmode.h"
#include "param/poisson.h"
#include "param/skewnormal.h"
#include "param/sure.h"
#include "param/sureupdates.h"
