// The face of the video extension's stand-in, for video plug-ins: classes
// and objects, matrices, matrix-operator descriptions and the calls that
// make a video object a box of the runtime. This project wrote it from
// what its one plug-in needs; it is no product's API.
#pragma once

#include "ruvola/ruv_object.h"
#include "ruvola/ruv_matrix.h"
#include "ruvola/ruv_mop.h"
#include "ruvola/zun_ruv.h"
