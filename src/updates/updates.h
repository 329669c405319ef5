// Likelihoods and conditional updates: the public declarations of src/updates/.
#pragma once

#include "updates/scaledraws.h"
