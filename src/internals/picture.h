// The "picture" class of built-in objects.
#pragma once

void picture_initclass(void);
