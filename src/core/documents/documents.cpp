// The documents library's start-up: the classes it makes and the messages
// it adds to the patcher class, which the patcher library made before it.
// The shell's start-up sequence calls it once, on the main thread.
#include "core/documents/documents.h"

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/symbol.h"

void documents_init(void)
{
    static bool s_started = false;
    if (s_started)
        return;
    s_started = true;
    dependencylist_initclass();
    jpatcher_dependencylist_addmethods(class_findbyname(gensym("nobox"), gensym("jpatcher")));
}
