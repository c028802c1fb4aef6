// The text field's allocator seam, for the patcher library and its tests
// only (not offered to plug-ins; may change): every text buffer is taken
// through it, so a test can make one allocation fail.
#pragma once

// Allocates size bytes as sysmem_newptr does; null when there is no memory.
typedef char *(*t_textfield_allocator)(long size);

// Installs the allocator (null: sysmem_newptr) and returns the one it
// replaces. Main thread.
t_textfield_allocator textfield_set_allocator(t_textfield_allocator allocator);
