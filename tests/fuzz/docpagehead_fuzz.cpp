// fuzz: -max_len=8192
// Reads the key of arbitrary page heads as the related pages do at start-up
// (the "name" attribute of a tag, entities undone, and its "private" flag):
// it answers 0 or -1, gives no value but an empty one when it fails, and a
// value it found is no longer than the head. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "jpatcherlib/web/docs/docwindow_runtime.h"
#include "quiet_start.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_start_quietly();
    std::string head((const char *)data, size);
    head = head.c_str();   // the page's text as the reader gets it, to its first NUL
    for (const char *tag : {"tdlobject", "vignette", "chapter", "openfile"}) {
        std::string value = "unchanged";
        bool isprivate = false;
        long r = getxmlkeystr(head.c_str(), tag, &value, &isprivate);
        if (r != 0 && r != -1)
            abort();
        if (r == -1 && value != "unchanged" && !value.empty())
            abort();
        if (r == 0 && value.size() > head.size())
            abort();
    }
    docwindow_related_parsekey(head.c_str());
    return 0;
}
