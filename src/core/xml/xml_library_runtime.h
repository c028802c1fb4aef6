// The XML library's init and free pair and its steps: the six XML node
// classes. Not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/kernel_library_runtime.h"

// Brings the XML library up after the file layer: registers the node classes
// ("xmltree_init"). A second call does nothing. Main thread.
void zun_xml_init(void);
// Runs the XML library's shutdown steps (none). Main thread.
void zun_xml_free(void);
// The XML library's steps, for the program's start-up table.
t_zun_library &zun_xml_library(void);
