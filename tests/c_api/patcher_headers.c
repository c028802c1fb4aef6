// Compiled as C11: every public header of the patcher library (patchers,
// cords, boxes) and its face header, and the parameter layer's, with a few
// calls through them: an empty patcher, a box id, a symbol variable, the box
// header's layout and a host colour.
#include "jpatcherlib/patcher/box/jbogus.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_contextmenu.h"
#include "jpatcherlib/patcher/box/jbox_hittest.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_assist.h"
#include "jpatcherlib/patcher/box/jnewobj.h"
#include "jpatcherlib/patcher/box/jbox_save.h"
#include "jpatcherlib/patcher/box/jinlet.h"
#include "jpatcherlib/patcher/box/jpreset.h"
#include "jpatcherlib/patcher/data/binarydata.h"
#include "jpatcherlib/patcher/data/clipboard.h"
#include "jpatcherlib/patcher/data/compression.h"
#include "jpatcherlib/patcher/dataview/indexmap.h"
#include "jpatcherlib/patcher/dataview/jcolumn.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/edit/jundo.h"
#include "jpatcherlib/patcher/patcher.h"
#include "jpatcherlib/patcher/geometry.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_closecheck.h"
#include "jpatcherlib/patcher/jpatcher_api.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/access/jpatcher_help.h"
#include "jpatcherlib/patcher/access/jpatcher_values.h"
#include "jpatcherlib/patcher/jpatcher_build.h"
#include "jpatcherlib/patcher/jpatcher_loadbang.h"
#include "jpatcherlib/patcher/access/jpatcher_script.h"
#include "jpatcherlib/patcher/access/jpatcher_services.h"
#include "jpatcherlib/patcher/jpatcher_window.h"
#include "jpatcherlib/patcher/loadbang_queue.h"
#include "jpatcherlib/patcher/file/jpatcher_coll.h"
#include "jpatcherlib/patcher/file/jpatcher_depend.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "jpatcherlib/patcher/file/jpatcher_filewatch.h"
#include "jpatcherlib/patcher/file/jpatcher_marks.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/access/jpatcher_query.h"
#include "jpatcherlib/patcher/file/jpatcher_oldformat.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/file/jpatcher_state.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"
#include "jpatcherlib/patcher/cords/jpatchline_geometry.h"
#include "jpatcherlib/patcher/cords/jpatchline_paint.h"
#include "jpatcherlib/patcher/jpatcher_geometry.h"
#include "jpatcherlib/patcher/cords/jpatchline_route.h"
#include "core/astar/astar.h"
#include "parameter/parameter.h"

#include "core/kernel/kernel.h"

#include <stddef.h>

#include "c_api.h"
#include "patcher_records.h"

// Checks the patcher library and the parameter layer from C: record sizes against those C++
// reports, then the answers of a new patcher, the colour converters and the host colours.
// c_api_patchers runs the groups in turn. A failed check is counted and reported but does not stop
// its group, except where a null patcher would make the later calls meaningless. The kernel must
// already be started, since objects are made by class name and symbols are compared with the
// shared table.
static void check_layouts(void)
{
// Calls c_api_check directly so that a failure names the record; C_API_CHECK would print the whole
// condition instead.
#define C_API_SAME_SIZE(type) \
    c_api_check(sizeof(type) == c_api_cxx_sizeof(#type), "C and C++ size of " #type, __FILE__, __LINE__);
    C_API_PATCHER_RECORDS(C_API_SAME_SIZE)
#undef C_API_SAME_SIZE
    // The header's first words are the object's, as every box class relies on.
    C_API_CHECK(offsetof(t_jbox, b_obex) == sizeof(t_object));
    // These are single bits, 11 and 19, written as numbers so that a renumbering in the header
    // fails here.
    C_API_CHECK(BOXFLAG_TEXTFIELD == 0x800 && BOXFLAG_FIXWIDTH == 0x80000);
}

// An empty patcher: locked, no boxes, its first box gets "obj-1".
static void empty_patcher(void)
{
    // The class is looked up by name, so it must have been registered during start-up.
    t_jpatcher *p = (t_jpatcher *)object_new(gensym("nobox"), gensym("jpatcher"));
    // Leaving here keeps a null patcher out of the calls below and out of object_free.
    if (!C_API_CHECK(p != NULL))
        return;
    C_API_CHECK(jpatcher_getcount(p) == 0);
    C_API_CHECK(jpatcher_getfirstline(p) == NULL);
    C_API_CHECK(jpatcher_newobjid(p) == gensym("obj-1"));
    // Looking up a name that no box bears answers null.
    C_API_CHECK(jpatcher_getnamedbox(p, gensym("nothing")) == NULL);
    t_rect r;
    // r is not set beforehand, so the sizes tested next have to come from this call. Only the size
    // is checked, not the position.
    C_API_CHECK(jpatcher_get_rect(p, &r) == 0);
    C_API_CHECK(r.width == 640 && r.height == 480);
    // The count is asked again through a second entry, which must agree with jpatcher_getcount
    // above.
    C_API_CHECK(jpatcher_get_count(p) == 0 && jpatcher_is_patcher((t_object *)p) == 1);
    object_free(p);
}

// The colour converters with the old 16-bit colour record.
static void colour_values(void)
{
    // 0xAAAA is 43690, and 43690 / 65535 is exactly two thirds, so this is an opaque grey of about
    // 0.667 in each component.
    t_jrgba grey = {0xAAAA / 65535.0, 0xAAAA / 65535.0, 0xAAAA / 65535.0, 1};
    C_API_CHECK(get_boxcolor_index_from_jrgba(&grey) == 0);
    RGBColor c = {0xFFFF, 0x8000, 0};
    t_atom av[4];
    // Three atoms are reported, one for each colour component. The green one shows the reduction
    // from 16 to 8 bits: 0x8000 (32768) comes back as 0x80 (128).
    C_API_CHECK(rgbtoatoms(&c, av, 0) == 3 && atom_getlong(av + 1) == 0x80);
}

// The host's colours answer the built-in ones until the host sends its own.
static void host_colour(void)
{
    // Starting from transparent black means the tests below pass only if the call has filled the
    // record in.
    t_jrgba c = {0, 0, 0, 0};
    // No object is given, yet the call must succeed and still find a colour for the name.
    C_API_CHECK(object_parameter_color_get(NULL, gensym("selection"), &c) == 0);
    // The comparison is exact, so red has to be the same double that 249 / 255.0 gives, not a
    // rounded decimal near it.
    C_API_CHECK(c.red == 249 / 255.0 && c.alpha == 1);
    C_API_CHECK(PARAM_UNIT_NATIVE == 10 && PARAM_DATA_TYPE_DEFER == 36);
}

// The failure counter is shared by every group in the program, so the result is the difference
// from its value on entry.
int c_api_patchers(void)
{
    int before = c_api_failures();
    check_layouts();
    host_colour();
    // gensym gives one pointer for equal text, so comparing pointers proves the ready-made symbol
    // holds that name. It also shows that C can link to the variable.
    C_API_CHECK(ps_varname == gensym("varname"));
    C_API_CHECK(ps__set == gensym("set"));
    empty_patcher();
    colour_values();
    return c_api_failures() - before;
}
