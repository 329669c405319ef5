// Parametric and multi-equation samplers: the public declarations of src/param/.
#pragma once

#include "param/iv.h"
#include "param/panel.h"
#include "param/kronupdates.h"
#include "param/sure.h"
#include "param/sureupdates.h"
