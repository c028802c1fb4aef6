// Reference pages: the table of class information the documentation reads.
#pragma once

void object_refpage_init(void);
void object_refpage_free(void);
