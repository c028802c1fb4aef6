// Steps of the object system's start-up and shutdown that belong to layers
// above the kernel: the offscreen drawing service, reference pages, the
// picture class and the parameter layer. They are for the runtime's own
// layers, not offered to plug-ins, and may change.
#pragma once

// Each hook may be null: that layer is not part of this program, and the
// kernel skips its step.
struct t_obex_hooks {
    void (*sketch_init)(void);        // the offscreen drawing service's classes
    void (*refpage_init)(void);       // the class-information table of reference pages
    void (*picture_initclass)(void);  // the "picture" class
    void (*parameter_init)(void);     // the parameter layer's tables
    void (*refpage_free)(void);       // at shutdown, before the parameter layer
    void (*parameter_free)(void);
};

// Installs a full set of hooks; returns the set it replaces. Call before
// obex_init, on the main thread.
t_obex_hooks obex_hooks_set(const t_obex_hooks &hooks);
