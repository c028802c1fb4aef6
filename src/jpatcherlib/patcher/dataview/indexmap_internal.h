// The row order map's calls for the table model alone. Not offered to
// plug-ins; may change.
#pragma once

#include "jpatcherlib/patcher/dataview/indexmap.h"

// Reorders the rows as indexmap_sort does, by the same merge passes, but
// compares keys given per position (keys[i] stands for the row at i):
// cmp(ka, kb) non-zero keeps ka's row first. The result is the order that
// indexmap_sort gives when cmp of two rows equals cmp of their keys.
void indexmap_sort_keyed(t_indexmap *x, void **keys, t_lltest cmp);
// The same for single-precision keys under the numeric rule: ascending
// (fwd non-zero) keeps a first when b's key is strictly greater, descending
// when it is not.
void indexmap_sort_floats(t_indexmap *x, const float *keys, long fwd);
