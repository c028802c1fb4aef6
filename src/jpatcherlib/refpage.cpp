// Reference pages. The class-information table comes with the documentation
// layer; until then start-up and shutdown have nothing to make or free here.
#include "jpatcherlib/refpage.h"

void object_refpage_init(void)
{
}

void object_refpage_free(void)
{
}
