// The built-in objects' public records whose layout C and C++ must agree on;
// c_api_cxx_sizeof (layout.cpp) knows their sizes as C++ compiles them.
#ifndef C_API_BUILTINS_RECORDS_H
#define C_API_BUILTINS_RECORDS_H

#define C_API_BUILTINS_RECORDS(X) X(t_ex_ex) X(t_expr) X(t_through) X(t_builtin_row) X(t_picture)

#endif
