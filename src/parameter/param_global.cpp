// The host's colours: one global object of class "param_global" holds the
// colours of the host's current scheme by name, the 24 names the host
// supplies, and the class colour attributes registered to follow them
// through their named object defaults. A new scheme updates every such
// default; a box asks for a colour by name, with built-in colours until the
// host has sent any. Main thread.
#include "parameter/param_object_internal.h"

#include <cstring>

#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/defaults_seam.h"
#include "jpatcherlib/patcher/access/jpatcher_values.h"
#include "parameter/param_syms_internal.h"

namespace {

// The object owns its three containers, and param_global_free releases them before the object
// itself. Two of them are also reachable through the s_thing of a symbol, so they must not be
// replaced while the object lives without updating those symbols.
struct t_param_global {
    t_object g_ob;
    t_hashtab *g_colors;          // colour name -> t_jrgba block
    t_linklist *g_registrations;  // t_registration blocks, in order
    t_linklist *g_names;          // the 24 colour names, in order
};

// Ties one colour attribute of a class to a colour name. The class is only pointed to and is used
// again at every scheme change, so it has to outlive the registration.
struct t_registration {
    t_class *r_class;
    t_symbol *r_attr;
    t_symbol *r_color;
};

// Components run from 0 to 255 and are scaled to 0 to 1 when read; there is no alpha, as built-in
// colours are opaque.
struct BuiltIn {
    const char *name;
    unsigned char r, g, b;
};

// The host's colour names in its order, with the colour each has until the
// host sends its own.
constexpr BuiltIn k_colors[24] = {
    {"surface_bg", 170, 178, 183},        {"control_bg", 146, 157, 168},
    {"control_text_bg", 232, 232, 232},   {"control_fg", 0, 5, 20},
    {"control_fg_on", 0, 0, 0},           {"control_fg_off", 0, 0, 0},
    {"control_selection", 234, 242, 14},  {"control_zombie", 208, 216, 226},
    {"value_arc", 242, 96, 0},            {"value_bar", 242, 193, 79},
    {"active_automation", 255, 0, 97},    {"inactive_automation", 192, 200, 214},
    {"macro_assigned", 0, 218, 72},       {"contrast_frame", 70, 83, 102},
    {"key_assignment", 255, 100, 0},      {"midi_assignment", 68, 55, 255},
    {"macro_assignment", 0, 218, 72},     {"assignment_text_bg", 217, 221, 226},
    {"control_fg_zombie", 103, 116, 140}, {"value_arc_zombie", 192, 200, 214},
    {"numbox_triangle", 255, 97, 0},      {"macro_title", 217, 221, 226},
    {"selection", 249, 210, 14},          {"led_bg", 127, 134, 147},
};

t_class *s_class = nullptr;
t_param_global *s_instance = nullptr;

// Compares the text of the names and gives null for a null or unknown name.
const BuiltIn *builtin(t_symbol *name)
{
    for (const BuiltIn &c : k_colors)
        if (name && std::strcmp(name->s_name, c.name) == 0)
            return &c;
    return nullptr;
}

// Gives the stored block itself, not a copy, or null while the host has sent no colour of that
// name. The table holds its values as t_object pointers, hence the casts.
t_jrgba *current(t_symbol *name)
{
    t_object *c = nullptr;
    if (!s_instance || !s_instance->g_colors || hashtab_lookup(s_instance->g_colors, name, &c) != ERR_NONE)
        return nullptr;
    return (t_jrgba *)c;
}

// The object defaults, whose named defaults follow the host's colours.
t_object *defaults(void)
{
    auto getinstance = defaults_seam().getinstance;
    return getinstance ? getinstance() : nullptr;
}

// Joins class and attribute name, so class "foo" with attribute "bgcolor" gives "foo_bgcolor". The
// size limits the text and must not exceed the 512 bytes of the buffer.
t_symbol *default_name(t_class *c, t_symbol *attr, long size)
{
    char name[512];
    snprintf_zero(name, (size_t)size, "%s_%s", class_nameget(c)->s_name, attr->s_name);
    return gensym(name);
}

void set_default(t_symbol *name, const t_jrgba *color)
{
    t_object *d = defaults();
    if (!d)
        return;
    // The named default is set up before its value is written, in the order red, green, blue,
    // alpha.
    object_method(d, psym_initnameddefault, name);
    const double values[4] = {color->red, color->green, color->blue, color->alpha};
    object_attr_setdouble_array(d, name, 4, values);
}

// A dictionary entry of three or four numbers.
bool reads_as_color(t_dictionary *d, t_symbol *key, t_jrgba *color)
{
    long ac = 0;
    t_atom *av = nullptr;
    // An entry of two or five atoms is turned down here, and one holding a symbol just below,
    // before the dictionary is asked to read it as a colour.
    if (dictionary_getatoms(d, key, &ac, &av) != ERR_NONE || ac < 3 || ac > 4)
        return false;
    for (long i = 0; i < ac; i++)
        if (atom_gettype(av + i) != ATOMTYPE_FLOAT && atom_gettype(av + i) != ATOMTYPE_LONG)
            return false;
    const t_jrgba black = {0, 0, 0, 1};
    return dictionary_getdefjrgba(d, key, color, &black) == ERR_NONE;
}

// Works in two passes: first it stores every readable colour, then it rewrites the defaults of the
// registered attributes from the finished table. Colours absent from the dictionary keep their
// earlier values, and names outside the built-in ones are stored as well, so boxes can ask for
// them.
void param_global_colors_changed(t_param_global *x, t_dictionary *d)
{
    if (!x || !x->g_colors || !d)
        return;
    long count = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &count, &keys);
    for (long i = 0; i < count; i++) {
        t_jrgba color;
        if (!reads_as_color(d, keys[i], &color))
            continue;
        // A known name keeps its block and has it overwritten in place; only a new name allocates.
        // If that fails, just this colour is skipped.
        t_jrgba *entry = current(keys[i]);
        if (!entry) {
            if (!(entry = (t_jrgba *)sysmem_newptrclear(sizeof(t_jrgba))))
                continue;
            hashtab_store(x->g_colors, keys[i], (t_object *)entry);
        }
        *entry = color;
    }
    // The key array was allocated for this call and has to be given back; the keys themselves are
    // symbols and stay.
    dictionary_freekeys(d, count, keys);
    for (long i = 0, n = linklist_getsize(x->g_registrations); i < n; i++) {
        auto *r = (t_registration *)linklist_getindex(x->g_registrations, i);
        if (!r || !builtin(r->r_color))
            continue;
        t_jrgba *color = current(r->r_color);
        // A built-in name can still lack a host colour. Its default is then left as it was, and
        // the built-in colour is not written in its place.
        if (!color) {
            cpost("missing colorname in ColorsChanged(): %s\n", r->r_color->s_name);
            continue;
        }
        set_default(default_name(r->r_class, r->r_attr, 512), color);
    }
}

// Follows the order of k_colors, so index 0 is "surface_bg".
t_symbol *param_global_index_to_colorname(t_param_global *x, long index)
{
    return x && x->g_names ? (t_symbol *)linklist_getindex(x->g_names, index) : nullptr;
}

long param_global_colorname_to_index(t_param_global *x, t_symbol *name)
{
    // Comparing pointers is enough because gensym gives one symbol per text; "control_fg" gives 3.
    // A missing object or list counts as empty and ends in -1.
    for (long i = 0, n = x && x->g_names ? linklist_getsize(x->g_names) : 0; i < n; i++)
        if (linklist_getindex(x->g_names, i) == name)
            return i;
    return -1;
}

t_object *param_global_getdefaults(t_param_global *)
{
    return defaults();
}

// Constructor and accessor in one: while an object exists it is returned again, so there is never
// a second. It needs s_class, which param_global_init sets. If allocation fails, s_instance stays
// null and a later call tries again.
void *param_global_new(void)
{
    if (s_instance)
        return s_instance;
    // The object defaults exist before any registration asks for them.
    defaults();
    auto *x = (t_param_global *)object_alloc(s_class);
    if (!x)
        return nullptr;
    x->g_colors = hashtab_new(0);
    // The table frees its colour blocks with sysmem when it goes, as the list below does with its
    // registrations, so nothing else may free them.
    hashtab_flags(x->g_colors, ITEMFLAG_MEMORY);
    x->g_registrations = linklist_new();
    linklist_flags(x->g_registrations, ITEMFLAG_MEMORY);
    x->g_names = linklist_new();
    // The names are symbols, which live in the symbol table and must not be freed with the list.
    linklist_flags(x->g_names, ITEMFLAG_DATA);
    for (const BuiltIn &c : k_colors)
        linklist_append(x->g_names, gensym(c.name));
    // Hanging these on symbols lets other code reach them by name alone, without a pointer from
    // here.
    psym_live_current_colors->s_thing = (t_object *)x->g_colors;
    psym_live_color_list->s_thing = (t_object *)x->g_names;
    psym_param_global_instance->s_thing = (t_object *)x;
    s_instance = x;
    return x;
}

// Empty because param_global_free has released the containers before it frees the object.
void param_global_free_method(t_param_global *)
{
}

} // namespace

void param_global_init(void)
{
    // The class is made once and kept, so calling this again after param_global_free only makes a
    // new object.
    if (!s_class) {
        t_class *c = class_new("param_global", (method)param_global_new, (method)param_global_free_method,
                               sizeof(t_param_global), nullptr, 0);
        class_addmethod(c, (method)param_global_colors_changed, "colors_changed", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)param_global_index_to_colorname, "index_to_colorname", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)param_global_colorname_to_index, "colorname_to_index", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)param_global_getdefaults, "getdefaults", ATOMTYPE_CANT, 0);
        // The "nobox" name space keeps the class from being created as a box in a patcher.
        class_register(psym_nobox, c);
        s_class = c;
    }
    param_global_new();
}

t_object *param_global_getinstance(void)
{
    return (t_object *)param_global_new();
}

void param_global_free(void)
{
    t_param_global *x = s_instance;
    if (!x)
        return;
    // Cleared first, so a colour lookup made while the parts are being freed finds no instance and
    // does not touch them.
    s_instance = nullptr;
    if (x->g_registrations)
        object_free(x->g_registrations);
    // Each symbol is cleared only if it still points at our own part, so something another owner
    // has put there survives.
    if (psym_live_current_colors->s_thing == (t_object *)x->g_colors)
        psym_live_current_colors->s_thing = nullptr;
    if (x->g_colors)
        object_free(x->g_colors);
    if (psym_live_color_list->s_thing == (t_object *)x->g_names)
        psym_live_color_list->s_thing = nullptr;
    if (x->g_names)
        object_free(x->g_names);
    if (psym_param_global_instance->s_thing == (t_object *)x)
        psym_param_global_instance->s_thing = nullptr;
    object_free(x);
}

// Has to run after param_global_init: without an instance it returns 0 and records nothing.
// Repeats are not filtered; if an attribute is registered twice with different colours, the later
// entry is written last at a scheme change and wins.
t_err class_parameter_register_default_color(t_class *c, t_symbol *attrname, t_symbol *colorname)
{
    if (!c || !attrname || !colorname || !s_instance)
        return 0;
    // If this allocation fails, the default is still set up below, but it will not follow later
    // schemes.
    if (auto *r = (t_registration *)sysmem_newptrclear(sizeof(t_registration))) {
        *r = {c, attrname, colorname};
        linklist_append(s_instance->g_registrations, r);
    }
    t_symbol *name = default_name(c, attrname, 256);
    if (t_object *d = defaults())
        object_method(d, psym_initnameddefault, name);
    // A class registered after the host has sent its colours gets the current one at once instead
    // of waiting for the next scheme.
    if (t_jrgba *color = current(colorname))
        set_default(name, color);
    return 0;
}

// The host's colour comes first, then the built-in one. For a name known to neither the result is
// -1, with alpha set to 1 and the other components untouched.
t_err object_parameter_color_get(t_object *, t_symbol *name, t_jrgba *color)
{
    if (!color)
        return -1;
    if (t_jrgba *c = current(name)) {
        *color = *c;
        return 0;
    }
    color->alpha = 1;
    const BuiltIn *b = builtin(name);
    if (!b)
        return -1;
    // "value_arc" is 242, 96, 0 and so comes out as about 0.949, 0.376 and 0.
    color->red = b->r / 255.0;
    color->green = b->g / 255.0;
    color->blue = b->b / 255.0;
    return 0;
}
