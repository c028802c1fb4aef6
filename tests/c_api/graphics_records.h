// The drawing library's public records whose layout C and C++ must agree on;
// c_api_cxx_sizeof (layout.cpp) knows their sizes as C++ compiles them.
#ifndef C_API_GRAPHICS_RECORDS_H
#define C_API_GRAPHICS_RECORDS_H

#define C_API_GRAPHICS_RECORDS(X) \
    X(t_jrgba) X(t_rect) X(t_pt) X(t_jmatrix) X(t_jgraphics_format) X(t_jgraphics_extend) \
    X(t_jgraphics_font_extents) X(t_jgraphics_text_justification) X(t_jgraphics_textlayout_flags) X(t_bitwrap)

#endif
