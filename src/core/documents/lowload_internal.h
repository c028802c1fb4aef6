// What the loader's files share. Private to zun_documents: not offered to
// plug-ins; may change.
#pragma once

#include <string>

// The file's full path name in the platform's own form; empty when the name
// and folder give none.
std::string lowload_nativename(const char *name, short path);
