// Calling a method whose argument list is only known at run time: the
// common shapes are called directly, the rest through libffi with a call
// description prepared once per shape. Typed dispatch is its one user (C
// callers send typed messages instead): not offered to plug-ins; may change.
// Any thread.
#pragma once

#include "core/kernel/base/types.h"

// The converted arguments of one typed call: at most seven, each a 32-bit
// integer, a double or a pointer.
struct t_method_args {
    enum Kind : uint8_t { PTR, INT, DBL };
    static constexpr int MAX = 7;
    int count = 0;          // arguments added so far
    Kind kinds[MAX];        // the kind of each argument, in order
    union Value {
        int32_t i;
        double d;
        void *p;
    } values[MAX];          // the value of each argument, as its kind says

    // Append one argument; the caller keeps count below MAX.
    void add_int(int32_t v) { kinds[count] = INT; values[count++].i = v; }
    void add_double(double v) { kinds[count] = DBL; values[count++].d = v; }
    void add_pointer(void *v) { kinds[count] = PTR; values[count++].p = v; }
};

// Calls fn with the receiver first (unless with_receiver is false) and then
// the arguments; returns the method's pointer-sized result.
void *method_call(method fn, bool with_receiver, void *receiver, const t_method_args &args);
