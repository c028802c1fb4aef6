// The classes of the hash table and its entries, made by hashtab_init and
// filed in "nobox" by the kernel's start-up once name spaces exist.
#pragma once

#include "core/kernel/containers/hashtab.h"

extern t_class *g_hashtab_class;
extern t_class *g_hashtab_entry_class;
