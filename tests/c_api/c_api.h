// The C program that proves the public headers are a C interface: main.c
// brings the kernel up in a private home folder and runs the checks of each
// group of headers, each in a file of its own that includes those headers.
#ifndef C_API_H
#define C_API_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Counts a failed check and reports it on standard error; returns ok.
int c_api_check(int ok, const char *what, const char *file, int line);
#define C_API_CHECK(cond) c_api_check((cond) != 0, #cond, __FILE__, __LINE__)
// The number of failed checks so far.
int c_api_failures(void);

// Each group of checks returns the number of its checks that failed.
// The kernel's headers: base, objects and messages.
int c_api_kernel(void);
// The other subsystems' headers, when their file is part of the program
// (weak: main.c runs it only then).
int c_api_subsystems(void) __attribute__((weak));
// The application shell's headers, when their file is part of the program.
int c_api_shell(void) __attribute__((weak));
// The drawing library's headers, when its file is part of the program (weak
// as above).
int c_api_graphics(void) __attribute__((weak));
// The patcher library's headers, when its file is part of the program.
int c_api_patchers(void) __attribute__((weak));
// The built-in objects' headers, when their file is part of the program.
int c_api_builtins(void) __attribute__((weak));
// The box views' headers, when their file is part of the program.
int c_api_views(void) __attribute__((weak));

// The size of a kernel record as C++ compiles it (0 for an unknown name), so
// that the C checks can compare layouts: a record that differs between the
// languages breaks every plug-in written in C.
size_t c_api_cxx_sizeof(const char *record);

// The kernel's public records whose layout both languages must agree on.
#define C_API_KERNEL_RECORDS(X)                                                                           \
    X(t_symbol) X(t_atom) X(t_messlist) X(t_object) X(t_class) X(t_charset_converter) X(t_undo)            \
    X(t_common_symbols_table) X(t_notify_args) X(t_mobex) X(t_reg_object) X(t_reg_object_pmap) X(t_inlet)  \
    X(t_outlet) X(t_dll) X(t_binbuf) X(t_atombuf) X(t_connection) X(t_msg_stack_node) X(RGBColor) X(Rect)

#ifdef __cplusplus
}
#endif

#endif
