// The parameter layer of boxes that a host automates.
#pragma once

void parameter_init(void);
void parameter_free(void);
