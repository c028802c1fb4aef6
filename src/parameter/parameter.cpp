// The parameter layer. Its tables come with host integration; until then
// start-up and shutdown have nothing to make or free here.
#include "parameter/parameter.h"

void parameter_init(void)
{
}

void parameter_free(void)
{
}
