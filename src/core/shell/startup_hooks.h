// Steps of the start-up and shutdown sequences that belong to the layer
// above the shell: the plug-in API binding, which the program installs
// before it starts the application. For the runtime's own layers, not
// offered to plug-ins, and may change.
#pragma once

// Each hook may be null: that layer is not part of this program, and its
// step does nothing.
struct t_startup_hooks {
    void (*machoglue_init)(void);    // start-up step "machoglue_init": binds the plug-in API
    void (*machoglue_close)(void);   // shutdown's step before the end of the process
};

// Installs a full set of hooks; returns the set it replaces. Call before
// zun_startup, on the main thread.
t_startup_hooks startup_hooks_set(const t_startup_hooks &hooks);
