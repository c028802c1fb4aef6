// The XML library's start-up step and its init and free pair. The
// program's start-up names the step in its own table.
#include "core/xml/xml_library_runtime.h"

#include "core/xml/xmltree.h"

namespace {

const t_zun_step k_startup[] = {
    {"xmltree_init", xmltree_init},
};

} // namespace

ZUN_LIBRARY_DEFINE(xml, k_startup, {})
