// The offscreen drawing service ("sketch").
#pragma once

// Makes the "sketch" class; called by the kernel's start-up.
void sketch_init(void);
