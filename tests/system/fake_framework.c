/* A stand-in for the API stub library, for tests of the binding: it
   exports a few setters (and "abi_set" unless FAKE_NO_ABI_SET is defined)
   that record each call with its argument, readable through fake_calls. */
#include <stdint.h>

typedef struct {
    const char *name;
    void *arg;
} fake_call;

static fake_call s_calls[64];
static int s_count;

static void record(const char *name, void *arg)
{
    if (s_count < 64) {
        s_calls[s_count].name = name;
        s_calls[s_count].arg = arg;
        s_count++;
    }
}

/* The calls so far, oldest first; their number. */
int fake_calls(const fake_call **calls)
{
    *calls = s_calls;
    return s_count;
}

#ifndef FAKE_NO_ABI_SET
int abi_set(int version)
{
    record("abi_set", (void *)(intptr_t)version);
    return 0;
}
#endif

#define FAKE_SETTER(name) \
    void fset_##name(void *fn) { record(#name, fn); }
FAKE_SETTER(gensym)
FAKE_SETTER(post)
FAKE_SETTER(error)
FAKE_SETTER(object_method)
FAKE_SETTER(clock_gettime)
FAKE_SETTER(qd_OffsetRect)
FAKE_SETTER(jgraphics_system_canantialiastexttotransparentbg)
FAKE_SETTER(linklist_new)
