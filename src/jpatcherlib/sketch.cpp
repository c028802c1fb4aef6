// The offscreen drawing service. Its class comes with the graphics layer;
// until then the kernel's start-up has nothing to make here.
#include "jpatcherlib/sketch.h"

void sketch_init(void)
{
}
