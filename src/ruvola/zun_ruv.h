// The wrapper calls of the video extension's stand-in: what makes a video
// object patchable as a box of the runtime. A bundle's entry installs an
// old-style box class (setup) and, while it is being installed, gives it a
// class extension that adds the box's messages: matrices at its inlets
// ("ruv_matrix NAME", a registered matrix; at the leftmost inlet this runs
// a frame) and its video object's attributes ("NAME values" sets one,
// "getNAME" answers "NAME values" from the dump outlet). Each box keeps its
// extension record, its video object and its own matrices; a frame's
// result goes out of the matrix outlet as "ruv_matrix NAME". Main thread.
#pragma once

#include "ruvola/ruv_object.h"

#ifdef __cplusplus
extern "C" {
#endif

// The routine that runs a box's frame: the box and its set-up (the object answering
// "getinputlist" and "getoutputlist"). It sends the output itself (zun_ruv_mop_outputmatrix).
typedef void (*t_zun_ruv_mproc)(void *x, void *mop);

// ---- The class, during the bundle's entry, after setup.
// A class extension for the box class being installed whose records hold the extension
// pointer at byte offset oboffset; null when no class is being installed.
ZUN_EXTERN void *zun_ruv_classex_setup(long oboffset);
// The box answers matrices at its inlets for the video class; flags are kept. Adds the
// message once, however often it is called.
ZUN_EXTERN t_ruv_err zun_ruv_classex_mop_wrap(void *cex, void *vclass, long flags);
// The box answers its video object's attribute messages; flags are kept.
ZUN_EXTERN t_ruv_err zun_ruv_classex_standard_wrap(void *cex, void *vclass, long flags);
// The routine each frame runs in place of the plain one (which runs "matrix_calc" and sends the
// output when it answers 0, else reports its code).
ZUN_EXTERN t_ruv_err zun_ruv_classex_mop_mproc(void *cex, void *vclass, t_zun_ruv_mproc mproc);

// ---- Each box.
// A new box of the installed class (its method list) with its extension, for video objects of
// the class named ruvclass; null when either cannot be made.
ZUN_EXTERN void *zun_ruv_obex_new(void *c, t_symbol *ruvclass);
// Frees the box's extension (not its video object, not the box).
ZUN_EXTERN void zun_ruv_obex_free(void *x);
// Keeps / returns the box's video object.
ZUN_EXTERN t_ruv_err zun_ruv_obex_ruvob_set(void *x, void *ruvob);
ZUN_EXTERN void *zun_ruv_obex_ruvob_get(void *x);
// Keeps / returns the outlet that attribute answers go out of.
ZUN_EXTERN t_ruv_err zun_ruv_obex_dumpout_set(void *x, void *outlet);
ZUN_EXTERN void *zun_ruv_obex_dumpout_get(void *x);

// The box's own matrices, one per input and output of its video class's description.
ZUN_EXTERN t_ruv_err zun_ruv_mop_setup(void *x);
// The box's matrix inlets, one per input after the first (which the box's own inlet takes).
ZUN_EXTERN t_ruv_err zun_ruv_mop_inputs(void *x);
// The box's matrix outlets, one per output, to the left of those made before.
ZUN_EXTERN t_ruv_err zun_ruv_mop_outputs(void *x);
// The creation arguments ahead of the first "@name": numbers give the dimensions of the
// box's output matrices; anything else is reported and left out.
ZUN_EXTERN t_ruv_err zun_ruv_mop_matrix_args(void *x, long argc, t_atom *argv);
// The "@name values..." groups of the creation arguments, applied to the video object; a name
// that is no attribute of it is reported.
ZUN_EXTERN t_ruv_err zun_ruv_attr_args(void *x, short argc, t_atom *argv);
// Sends output matrix 1 out of the box's matrix outlet as "ruv_matrix NAME".
ZUN_EXTERN t_ruv_err zun_ruv_mop_outputmatrix(void *x);
// The box's set-up (what its frame routine is given), or null before zun_ruv_mop_setup.
ZUN_EXTERN void *zun_ruv_mop_getmop(void *x);
// Releases the box's matrices and matrix inlets.
ZUN_EXTERN void zun_ruv_mop_free(void *x);

#ifdef __cplusplus
}
#endif
