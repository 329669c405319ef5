// Parametric and multi-equation samplers: the public declarations of src/param/.
#pragma once

#include "param/iv.h"
#include "param/panel.h"
#include "param/poissmode.h"
#include "param/poisson.h"
#include "param/skewnormal.h"
