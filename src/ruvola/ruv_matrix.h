// Matrices of the video extension's stand-in: n-dimensional arrays of
// pixels of up to 32 planes of one element type, packed (no row padding),
// made with ruv_object_new(_ruv_sym_ruv_matrix, &info) and driven by raw
// messages through ruv_object_method:
//
//   "getinfo" (t_ruv_matrix_info *)   fills the description; 0
//   "setinfo" (t_ruv_matrix_info *)   takes type, dimensions and planes (sizes and strides are
//                                     worked out), zeroes the data; 0, or non-zero when refused
//   "getdata" (char **)               writes the pixel pointer; 0
//   "clear"                           zeroes the data; 0
//   "lock" (long)                     sets the lock word; the previous one. A lock only marks
//                                     a matrix in use: nothing is refused because of it
//   "frommatrix" (matrix)             becomes a copy of the other's dimensions and data,
//                                     converted to its own type and plane count; 0
//
// Types are char (bytes 0..255), long (32-bit), float32 and float64; a
// conversion scales floats 0..1 to bytes 0..255. Four char planes are
// alpha, red, green, blue: one plane of grey becomes (255, v, v, v), three
// of red, green, blue gain alpha 255, two are alpha and grey.
#pragma once

#include "core/kernel/base/types.h"

#ifdef __cplusplus
extern "C" {
#endif

ZUN_CONSTANT(long, RUV_MATRIX_MAX_DIMCOUNT, 32);
ZUN_CONSTANT(long, RUV_MATRIX_MAX_PLANECOUNT, 32);

// The description of a matrix.
typedef struct _ruv_matrix_info {
    long size;                               // bytes of data
    t_symbol *type;                          // _ruv_sym_char, _long, _float32 or _float64
    long flags;                              // kept, not interpreted
    long dimcount;                           // 1 .. RUV_MATRIX_MAX_DIMCOUNT
    long dim[RUV_MATRIX_MAX_DIMCOUNT];       // the size of each dimension (1 beyond dimcount)
    long dimstride[RUV_MATRIX_MAX_DIMCOUNT]; // bytes from one element to the next along each
    long planecount;                         // 1 .. RUV_MATRIX_MAX_PLANECOUNT
} t_ruv_matrix_info;

// The dimension ranges of a copy between two matrices (for plug-ins that copy parts; the
// stand-in's own copies are whole).
typedef struct _matrix_conv_info {
    long flags;
    long planemap[RUV_MATRIX_MAX_PLANECOUNT];
    long srcdimstart[RUV_MATRIX_MAX_DIMCOUNT];
    long srcdimend[RUV_MATRIX_MAX_DIMCOUNT];
    long dstdimstart[RUV_MATRIX_MAX_DIMCOUNT];
    long dstdimend[RUV_MATRIX_MAX_DIMCOUNT];
} t_matrix_conv_info;

// Fills info with the description of a 1 x 1 matrix of 4 char planes.
ZUN_EXTERN void ruv_matrix_info_default(t_ruv_matrix_info *info);

#ifdef __cplusplus
}
#endif
