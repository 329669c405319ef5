// R data exchange and posterior summaries: the public declarations of src/rdata/.
#pragma once

#include "rdata/convert.h"
#include "rdata/named.h"
#include "rdata/rcalls.h"
#include "rdata/nse.h"
#include "rdata/ghat.h"
#include "rdata/summary.h"
#include "rdata/autocorr.h"
#include "rdata/lists.h"
