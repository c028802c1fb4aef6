// Matrix-operator descriptions of the video extension's stand-in: how many
// matrix inputs and outputs a video class has, and what each one takes.
// A class keeps its description as its adornment (ruv_class_addadornment);
// a box made over the class gets its own matrices from it
// (zun_ruv_mop_setup). The description answers "getinput" and "getoutput"
// (long n, counted from 1) with its input or output, which answers
// "ioproc" (t_ruv_ioproc) by taking that input procedure. A box's set-up
// answers "getinputlist" and "getoutputlist" with lists of its matrices,
// which answer "getindex" (long n, counted from 0).
#pragma once

#include "ruvola/ruv_object.h"

#ifdef __cplusplus
extern "C" {
#endif

// An input procedure: brings matrix, just received, into input io of the set-up mop; 0, or
// non-zero when refused.
typedef t_ruv_err (*t_ruv_ioproc)(void *mop, void *io, void *matrix);

// Every input and output is of this element type / of this many planes (char and 4 unless
// said); 0, or non-zero when refused (an unknown type, planes outside 1..32).
ZUN_EXTERN t_ruv_err ruv_mop_single_type(void *mop, t_symbol *type);
ZUN_EXTERN t_ruv_err ruv_mop_single_planecount(void *mop, long planecount);
// Input or output n (counted from 1) takes its dimensions from no other; 0, or non-zero for no
// such input or output.
ZUN_EXTERN t_ruv_err ruv_mop_input_nolink(void *mop, long n);
ZUN_EXTERN t_ruv_err ruv_mop_output_nolink(void *mop, long n);
// The copy that adapts: the input's matrix takes the received matrix's dimensions and data,
// converted to the input's type and plane count. Also what an input without a procedure of its
// own does, so that every input meets its description.
ZUN_EXTERN t_ruv_err ruv_mop_ioproc_copy_adapt(void *mop, void *io, void *matrix);

#ifdef __cplusplus
}
#endif
