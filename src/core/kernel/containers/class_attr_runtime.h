// Class attributes for the runtime's own libraries: what tells a plan kept
// per class that it must be made again. Not offered to plug-ins; may
// change. C++ only.
#pragma once

// Counts every attribute stored in any class (class_addattr) so far: a
// plan made from a class's attributes holds while the count stays.
long class_attr_changes(void);
