// Offscreen OpenGL contexts bound to native images, and the one current
// context record of the sketch service. Not offered to plug-ins; may change.
// C++ only. One thread at a time: the record is a process-wide pointer
// without a lock, and OpenGL's current context is per thread.
#pragma once

#include <GL/osmesa.h>

#include "jpatcherlib/graphics/gl/sketch_native_image.h"

// Flags of a context request.
enum {
    SKETCH_CONTEXT_DEPTH = 2,      // a 16-bit depth buffer
    SKETCH_CONTEXT_SOFTWARE = 16,  // the software renderer (always met: every context renders in software)
};

// The renderer identifier every context reports: the generic software renderer.
constexpr long k_sketch_software_renderer = 0x20400;

// What a caller asks of a new context.
struct t_sketch_context_request {
    long flags;       // SKETCH_CONTEXT_*
    long portflag;    // kept in the record; there is no drawing port to reset here
    long renderer;    // out: the renderer identifier, 0 before
};

// A context drawing into its image's own buffer, top row first.
struct t_sketch_context {
    OSMesaContext glcontext;
    t_sketch_native_image *target;   // the image drawn into
    t_sketch_native_image *image;    // the same image
    long portflag;
    long reserved[2];
};

// Marks the context layer set up (once).
void sketch_sys_init(void);
// A new context on the image, made current, or null after posting which
// step failed ("sketch_create_context: NULL target" without an image).
t_sketch_context *sketch_create_context(t_sketch_native_image *target, t_sketch_context_request *request);
// Destroys the context and frees the record; clears the current record when
// it was this one. 1 for none, else 1 when destroyed.
long sketch_destroy_context(t_sketch_context *x);
// Stores the record as current and makes its context current on this
// thread; 1 on success or for none, 0 when the context refused.
long sketch_setcontext_sys(t_sketch_context *x);
// The current record, or null.
t_sketch_context *sketch_getcontext_sys(void);
// Kept for callers of the platform's layer: nothing to update or swap in an
// offscreen buffer. 0 for none, else 1.
long sketch_update_context(t_sketch_context *x);
long sketch_swap_buffers(t_sketch_context *x);
