// What the patchers ask of the patcher-document layer above them, which
// reads patcher files: loading a patcher again in place. For the runtime's
// own layers, not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/kernel/base/types.h"

struct t_document_seam {
    // Reloads a patcher held in a box (or by an associated object) from its
    // file in place, after the file changed on disk. Null: it keeps its
    // contents until it is loaded again.
    void (*reload)(t_object *patcher);
};
inline constexpr const char *k_document_seam_slots[] = {"reload"};
ZUN_SEAM_DECLARE(document, t_document_seam)
