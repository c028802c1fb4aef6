// fuzz: -max_len=65536
// Feeds arbitrary bytes to the blob readers of dictionaries (given exactly
// the input's bytes and size), atom arrays and strings (given a terminated
// copy, as their blobs are), and checks that whatever a dictionary or an
// array accepts writes a blob that reads back and writes again to the same
// bytes. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/objects/object.h"
#include "core/shell/startup.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// The blob of a container, or "" when it has none.
template <typename T> std::string blob_of(T *x, t_err (*serialize)(T *, t_handle *))
{
    t_handle h = nullptr;
    if (serialize(x, &h) != 0 || !h)
        return "";
    std::string text = *h;
    sysmem_freehandle(h);
    return text;
}

// Reading a container's own blob and writing it again gives the same bytes.
template <typename T>
void expect_stable(const std::string &first, T *(*make)(), t_err (*serialize)(T *, t_handle *),
                   t_err (*deserialize)(T *, long, const char *))
{
    if (first.empty())
        return;
    T *again = make();
    if (deserialize(again, (long)first.size(), first.c_str()) != 0)
        abort();   // every blob written must read back
    if (blob_of(again, serialize) != first)
        abort();
    object_free(again);
}

t_dictionary *new_dictionary() { return dictionary_new(); }
t_atomarray *new_atomarray() { return atomarray_new(0, nullptr); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (zun_startup(), true);
    (void)started;
    std::unique_ptr<char[]> exact(new char[size ? size : 1]);
    if (size)
        memcpy(exact.get(), data, size);
    std::string terminated(reinterpret_cast<const char *>(data), size);

    t_dictionary *d = dictionary_new();
    if (dictionary_deserializeblob(d, (long)size, exact.get()) == 0)
        expect_stable(blob_of(d, dictionary_serializeblob), new_dictionary, dictionary_serializeblob,
                      dictionary_deserializeblob);
    object_free(d);

    t_atomarray *a = atomarray_new(0, nullptr);
    if (atomarray_deserializeblob(a, (long)size, terminated.c_str()) == 0)
        expect_stable(blob_of(a, atomarray_serializeblob), new_atomarray, atomarray_serializeblob,
                      atomarray_deserializeblob);
    object_free(a);

    t_string *s = string_new("");
    if (string_deserializeblob(s, (long)terminated.size() + 1, terminated.c_str()) == 0
        && strncmp(string_getptr(s), terminated.c_str(), terminated.size() + 1) != 0)
        abort();   // a string's blob is its text up to the first zero
    object_free(s);
    return 0;
}
