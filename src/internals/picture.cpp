// The "picture" class comes with the built-in objects; until then start-up
// has nothing to make here.
#include "internals/picture.h"

void picture_initclass(void)
{
}
