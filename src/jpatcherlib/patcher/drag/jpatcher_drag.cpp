// The patcher's part in drag and drop: the table of actions by drag role,
// offering them, and the handler of each action, bound on the patcher class
// under the action's message. A handler gets the drag, the index of the
// item it acts for, the view and the row's data, and returns the box it
// made (or null).
#include "jpatcherlib/patcher/drag/jpatcher_drag.h"

#include <cstdio>
#include <string>

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/drag/jdrag_internal.h"
#include "jpatcherlib/patcher/edit/edit_seam.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/jpatcher.h"

namespace {

using Spec = t_jpatcher_dragspec;

// Ties one or two drag roles to the actions a patcher offers for them. The order of the rows
// matters to choose_action: a plain drop performs the first, Option performs the second of two,
// and three or more rows bring up a menu.
struct Role {
    const char *roles[2];   // the item roles of the row set (the second may be null)
    const Spec *rows;
    long count;
};

// Neither description holds a "%s"; the item text that jpatcher_dragadd still passes to snprintf
// is then simply ignored.
constexpr Spec k_attribute[] = {
    {"drag_attr_dollarargs", "Create a message box with this attribute", nullptr},
    {"drag_attr_values", "Create a message box with this attribute's current values", nullptr},
};
// With five rows, a plain drop makes the abstraction and Option asks with a menu. Choosing entry 3
// there performs the row at index 2, the insert.
constexpr Spec k_patcher[] = {
    {"drag_patcher_abstraction", "Create an instance of %s as an abstraction", nullptr},
    {"drag_patcher_subpatcher", "Create a subpatcher with the contents of %s", nullptr},
    {"drag_patcher_insert", "Insert the contents of %s into the patcher", nullptr},
    {"drag_patcher_bpatcher", "Create a bpatcher with the contents of %s", nullptr},
    {"drag_patcher_open", "Open %s in a new window", nullptr},
};
constexpr Spec k_object[] = {{"drag_object_new", "Create a new instance of %s", nullptr}};
constexpr Spec k_prototype[] = {{"drag_prototype", "Create a new instance of the %s prototype", nullptr}};
// These rows have messages of their own, but k_handlers binds them to the drag_patcher_ handlers.
// Here the insert comes first and so is what a plain drop does.
constexpr Spec k_clipping[] = {
    {"drag_clipping_patcher", "Insert the contents of %s into the patcher", nullptr},
    {"drag_clipping_bpatcher", "Create a bpatcher with the contents of %s", nullptr},
    {"drag_clipping_open", "Open %s in a new window", nullptr},
};
// In a drag_file_message row the third field is the message name the box will hold. The
// description spells the same word out for the user, so the two have to be changed together.
constexpr Spec k_imagefile[] = {
    {"drag_file_message", "Create a message box with 'read %s'", "read"},
    {"drag_image_fpic", "Create an fpic object that loads %s", nullptr},
    {"drag_image_embedded", "Create an embedded image from %s", nullptr},
};
constexpr Spec k_audiofile[] = {
    {"drag_file_message", "Create a message box with 'open %s'", "open"},
    {"drag_audiofile_sfplay", "Create an sfplay~ object with %s", nullptr},
    {"drag_audiofile_buffer", "Create a buffer~ object with %s", nullptr},
};
// Two rows, so no menu appears: a plain drop makes the "plug" message box and Option makes the
// vst~ object.
constexpr Spec k_audioplugin[] = {
    {"drag_file_message", "Create a message box with 'plug %s'", "plug"},
    {"drag_audioplugin_vst", "Create a vst~ object with %s", nullptr},
};
constexpr Spec k_moviefile[] = {
    {"drag_file_message", "Create a message box with 'read %s'", "read"},
    {"drag_movie_imovie", "Create an imovie object with %s", nullptr},
    {"drag_movie_qtmovie", "Create an ruv.qt.movie object that loads %s", nullptr},
};
constexpr Spec k_javascript[] = {
    {"drag_javascript_jsui", "Create a jsui object that loads %s", nullptr},
    {"drag_javascript_js", "Create a js object that loads %s", nullptr},
};
constexpr Spec k_textfile[] = {
    {"drag_file_message", "Create a message box with 'read %s'", "read"},
    {"drag_text_text", "Create a text object that loads %s", nullptr},
};
constexpr Spec k_shader[] = {
    {"drag_file_message", "Create a message box with 'read %s'", "read"},
    {"drag_shader_shader", "Create a ruv.gl.shader object that loads %s", nullptr},
    {"drag_shader_slab", "Create a ruv.gl.slab object that loads %s", nullptr},
};
constexpr Spec k_webpage[] = {{"drag_webpage_jweb", "Create a web browser object that loads %s", nullptr}};
constexpr Spec k_folder[] = {
    {"drag_folder_umenu", "Create a umenu object populated with the contents of %s", nullptr},
    {"drag_folder_folder", "Create a folder object that loads %s", nullptr},
};
constexpr Spec k_file[] = {{"drag_file_message", "Create a message box with 'read %s'", "read"}};

// Takes the row table by reference so that its length is deduced: k_imagefile gives N = 3. Adding
// a row to a table therefore needs no count changed elsewhere. The Role keeps a pointer to the
// table, which must outlive it, as the constants above do.
template <size_t N>
constexpr Role role(const char *a, const char *b, const Spec (&rows)[N])
{
    return {{a, b}, rows, (long)N};
}

// The roles, tested in this order.
constexpr Role k_roles[] = {
    role("attribute", nullptr, k_attribute), role("patcher", "helpfile", k_patcher),
    role("object", nullptr, k_object),       role("prototype", nullptr, k_prototype),
    role("clipping", nullptr, k_clipping),   role("imagefile", nullptr, k_imagefile),
    role("audiofile", nullptr, k_audiofile), role("audioplugin", nullptr, k_audioplugin),
    role("moviefile", nullptr, k_moviefile), role("javascript", nullptr, k_javascript),
    role("textfile", nullptr, k_textfile),   role("shader", nullptr, k_shader),
    role("webpage", nullptr, k_webpage),     role("folder", nullptr, k_folder),
    role("file", nullptr, k_file),
};

// Finds the row set for the whole drag. With any passed as 0, each item must have the very role
// tested, so an image file dragged with an audio file matches neither set. Nor does a "patcher"
// item with a "helpfile" item, since the two names are tested one after the other and not
// together.
const Role *matching_role(t_jdrag *d)
{
    for (const Role &r : k_roles)
        for (const char *name : r.roles)
            if (name && jdrag_matchdragrole(d, gensym(name), 0))
                return &r;
    // A drag with no items also ends here, because jdrag_matchdragrole answers 0 for it.
    return nullptr;
}

// The view's own lock state decides when there is a view; the patcher's is asked only without one,
// and p must then not be null.
bool locked_for(t_jpatcher *p, t_object *view)
{
    return view ? patcherview_get_locked(view) != 0 : jpatcher_get_locked(p) != 0;
}

// Null for a null patcher or one without a controller; the callers that begin transactions test
// for it.
t_jpatchercontroller *controller_of(t_jpatcher *p)
{
    return p ? (t_jpatchercontroller *)jpatcher_get_controller(p) : nullptr;
}

// ---- What the handlers share.

// The item's name as one token of box text.
std::string name_token(t_jdrag *d, long index)
{
    // The unquoted name is read first and drag_quotedname then decides about quotes. The result is
    // a copy, so later jdrag_getitemstring calls, which reuse their buffer, don't disturb it.
    return drag_quotedname(jdrag_getitemstring(d, index, 0, 0), false);
}

// The raw name as a symbol, for values that are stored or sent as atoms. Such values are not
// parsed as text, so quotes added here would become part of the name. Use name_token for anything
// that goes into box text.
t_symbol *name_symbol(t_jdrag *d, long index)
{
    return gensym(jdrag_getitemstring(d, index, 0, 0));
}

// An object box of the class with the arguments, the name's token in place
// of each "%s".
t_jbox *newobj(t_jdrag *d, t_object *view, const char *classname, const std::string &args)
{
    // The arguments go into the box text as given: the callers have already put the name's token
    // in. jdrag_createnewobj cuts the joined text at 2048 bytes.
    return jdrag_createnewobj(d, view, classname, args.c_str());
}

// A box of the class with the name as the value of each attribute given
// without one, and long values for the others: built from values, so that
// no name can add attributes or messages.
struct Attr {
    const char *name;
    long value;   // used when byname is false
    bool byname;
};

// Builds the box dictionary by hand. An empty attribute list is allowed and gives a box with just
// its class, as drag_object_new uses it.
t_jbox *uibox(t_jdrag *d, t_object *view, long index, const char *zunclass, std::initializer_list<Attr> attrs)
{
    t_dictionary *box = dictionary_new();
    if (!box)
        return nullptr;
    dictionary_appendsym(box, gensym("zunclass"), gensym(zunclass));
    for (const Attr &a : attrs) {
        if (a.byname)
            dictionary_appendsym(box, gensym(a.name), name_symbol(d, index));
        else
            dictionary_appendlong(box, gensym(a.name), a.value);
    }
    // The dictionary is handed over here: jdrag_createobject frees it itself when it can't make
    // the box, so it must not be freed or used afterwards.
    return jdrag_createobject(d, view, box);
}

// The head becomes the start of the text and the atoms follow after a blank; with a count of 0 the
// text is the head alone.
t_jbox *message_of(t_jdrag *d, t_object *view, const char *head, long count, t_atom *atoms)
{
    return jdrag_createmessage(d, view, head, count, atoms);
}

// The atoms an item answers to the message (long *count, t_atom **atoms,
// allocated), at most max of them.
long item_atoms(t_object *item, const char *message, long max, t_atom **out)
{
    *out = nullptr;
    // The item is asked only when it has the method, so items of any class may be passed; the
    // others yield 0 atoms and a null array.
    if (!item || !object_getmethod(item, gensym(message)))
        return 0;
    long count = 0;
    object_method(item, gensym(message), &count, out);
    // An answer without an array, or with a negative count, is taken as no atoms, so a count above
    // 0 means that the array is there.
    if (!*out || count < 0)
        count = 0;
    // Only the count is cut to max. The array stays whole and belongs to the caller, who frees it
    // with sysmem_freeptr whatever the count is.
    return count > max ? max : count;
}

// A message box of the attribute: its message name (or with "sendboxattr"
// "sendbox" and the name) and the atoms.
t_jbox *attribute_message(t_jdrag *d, t_object *view, t_object *item, t_symbol *name, long count, t_atom *atoms)
{
    // Item and name must not be null; both callers have got the name from the item. For the name
    // "hidden" and the one atom 1 the box reads "hidden 1", or "sendbox hidden 1" when the item
    // answers "sendboxattr" with a nonzero value.
    std::string head = name->s_name;
    if (object_getmethod(item, gensym("sendboxattr")) && object_method(item, gensym("sendboxattr")))
        head = "sendbox " + head;
    return message_of(d, view, head.c_str(), count, atoms);
}

// Sends a message without arguments and takes the answer as a symbol; null when the item is
// missing or lacks the method, which lets callers try another message.
t_symbol *item_symbol(t_object *item, const char *message)
{
    if (!item || !object_getmethod(item, gensym(message)))
        return nullptr;
    return (t_symbol *)object_method(item, gensym(message));
}

// ---- The handlers: (patcher, drag, item index, view, data).

using Handler = void *(*)(t_jpatcher *, t_jdrag *, long, t_object *, void *);

// Prefers the name the item gives for messages and falls back to its plain name. The atoms come
// from "getformat", at most 16; when there are none the box is still made and holds just the name.
void *drag_attr_dollarargs(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    t_object *item = jdrag_getobject(d, index);
    t_symbol *name = item_symbol(item, "getmsgname");
    if (!name)
        name = item_symbol(item, "getname");
    if (!name)
        return nullptr;
    t_atom *format = nullptr;
    long count = item_atoms(item, "getformat", 16, &format);
    t_jbox *made = attribute_message(d, view, item, name, count, format);
    sysmem_freeptr(format);
    return made;
}

// Unlike drag_attr_dollarargs this makes no box when there are no values, and it asks only for
// "getname". At most 1048576 atoms are taken.
void *drag_attr_values(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    t_object *item = jdrag_getobject(d, index);
    t_symbol *name = item_symbol(item, "getname");
    t_atom *values = nullptr;
    long count = item_atoms(item, "getcurrentvalue", 1L << 20, &values);
    t_jbox *made = name && count > 0 ? attribute_message(d, view, item, name, count, values) : nullptr;
    // Freed on the path without a box too: the item may have answered values although its name is
    // missing.
    sysmem_freeptr(values);
    return made;
}

void *drag_patcher_abstraction(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    // The name stands as the class text of an object box. It has to be one token: unquoted, "my
    // patch" would be read as the class "my" with the argument "patch". The temporary string lives
    // until the call returns.
    return jdrag_createnewobj(d, view, name_token(d, index).c_str(), nullptr);
}

// Works in two steps: an object box "p" with the name as its argument, then the file pasted into
// the object of that box. The paste needs the object, so it is left out when no box was made.
void *drag_patcher_subpatcher(t_jpatcher *p, t_jdrag *d, long index, t_object *view, void *)
{
    t_jbox *box = newobj(d, view, "p", name_token(d, index));
    if (box)
        jpatchercontroller_pastefileintoobject(controller_of(p), jbox_get_object(box), name_symbol(d, index));
    return box;
}

void *drag_patcher_insert(t_jpatcher *p, t_jdrag *d, long index, t_object *view, void *)
{
    t_jpatchercontroller *c = controller_of(p);
    if (!c)
        return nullptr;
    // The insert doesn't go through jdrag_createobject, which would place a box itself, so the
    // drop point is fetched here in the view's coordinates.
    double x = 0, y = 0;
    jdrag_getlocation(d, view, &x, &y);
    // The controller works for the view only between these two setpatcherview calls. The view is
    // reset to null after the transaction ends, as jdrag_createobject also does, so that later
    // edits don't act on behalf of this view.
    jpatchercontroller_setpatcherview(c, view);
    jpatchercontroller_begintransaction_localized(c, gensym("drag"));
    jpatchercontroller_pastefileat(c, name_symbol(d, index), x, y);
    jpatchercontroller_endtransaction(c);
    jpatchercontroller_setpatcherview(c, nullptr);
    return nullptr;
}

void *drag_patcher_bpatcher(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    // The 0 beside "name" is not used: byname puts the item's name there instead.
    return uibox(d, view, index, "bpatcher", {{"embed", 1, false}, {"name", 0, true}});
}

void *drag_patcher_open(t_jpatcher *, t_jdrag *d, long index, t_object *, void *)
{
    // The application object is reached through the symbol's s_thing; while nothing is bound
    // there, the drop does nothing. The message gets a fresh unique symbol and then the name. No
    // box results, so the answer is null on either path.
    t_object *zun = gensym("zun")->s_thing;
    if (!zun)
        return nullptr;
    t_atom av[2];
    atom_setsym(av, symbol_unique());
    atom_setsym(av + 1, name_symbol(d, index));
    object_method_typed(zun, gensym("openfile"), 2, av, nullptr);
    return nullptr;
}

void *drag_object_new(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    t_symbol *name = name_symbol(d, index);
    // A user interface class found in the "box" name space gets a box of its own class. Any other
    // name, known or not, becomes the text of an object box.
    t_class *c = class_findbyname(gensym("box"), name);
    if (c && class_is_ui(c))
        return uibox(d, view, index, name->s_name, {});
    return jdrag_createnewobj(d, view, name_token(d, index).c_str(), nullptr);
}

// The first box of the prototype's "boxes".
t_dictionary *prototype_box(t_dictionary *proto)
{
    long n = 0;
    t_atom *boxes = nullptr;
    // Checks the first atom's type before reading it as an object; an empty or oddly formed
    // "boxes" entry gives null, not a bad cast. Further boxes in the prototype are ignored.
    if (dictionary_getatoms(proto, gensym("boxes"), &n, &boxes) != ERR_NONE || n < 1 ||
        atom_gettype(boxes) != ATOMTYPE_OBJECT)
        return nullptr;
    t_dictionary *wrapper = (t_dictionary *)atom_getobj(boxes), *box = nullptr;
    if (!wrapper || dictionary_getdictionary(wrapper, gensym("box"), (t_object **)&box) != ERR_NONE || !box)
        return nullptr;
    // A clone, because the box belongs to the prototype dictionary, which drag_prototype frees
    // right after this call.
    return (t_dictionary *)object_clone((t_object *)box);
}

void *drag_prototype(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    // The symbol form of the name, without folder and patcher suffix, is what prototypes are
    // looked up by. An empty name, or a seam without the function, ends the handler without a box.
    t_symbol *name = jdrag_getitemsymbol(d, index);
    auto get = edit_seam().prototype_getdictionary;
    t_dictionary *proto = get && *name->s_name ? get(nullptr, name) : nullptr;
    if (!proto)
        return nullptr;
    t_dictionary *box = prototype_box(proto);
    object_free(proto);
    if (!box)
        return nullptr;
    // Any name stored in the prototype gives way to the one it was dragged under, before the box
    // is handed over to jdrag_createobject.
    dictionary_deleteentry(box, gensym("prototypename"));
    dictionary_appendsym(box, gensym("prototypename"), name);
    return jdrag_createobject(d, view, box);
}

// Serves several roles: the data is the symbol jpatcher_dragadd made from the row's third field,
// so "open" and kick.aif give "open kick.aif". Without data the message is "read".
void *drag_file_message(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *data)
{
    t_atom name;
    atom_setsym(&name, name_symbol(d, index));
    return message_of(d, view, data ? ((t_symbol *)data)->s_name : "read", 1, &name);
}

void *drag_image_fpic(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    return uibox(d, view, index, "fpic", {{"pic", 0, true}});
}

void *drag_image_embedded(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    return uibox(d, view, index, "fpic", {{"embed", 1, false}, {"pic", 0, true}});
}

void *drag_audiofile_sfplay(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    // The file is not in the box text: it is sent to the new object as an "open" message once the
    // box exists. As a symbol atom the name needs no quoting.
    t_jbox *box = newobj(d, view, "sfplay~", "2");
    if (t_object *o = box ? jbox_get_object(box) : nullptr) {
        t_atom name;
        atom_setsym(&name, name_symbol(d, index));
        object_method_typed(o, gensym("open"), 1, &name, nullptr);
    }
    return box;
}

void *drag_audiofile_buffer(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    // The token is used twice, as the buffer's name and as the file: kick.aif gives "buffer~
    // kick.aif kick.aif -1". A name with a blank is quoted in both places, so the argument count
    // stays the same.
    std::string q = name_token(d, index);
    return newobj(d, view, "buffer~", q + " " + q + " -1");
}

void *drag_audioplugin_vst(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    return newobj(d, view, "vst~", name_token(d, index));
}

void *drag_movie_imovie(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    return uibox(d, view, index, "imovie", {{"name", 0, true}});
}

void *drag_movie_qtmovie(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    // Should the name itself start with "@", name_token quotes it, so that it stays the value of
    // @moviename and doesn't begin another attribute.
    return newobj(d, view, "ruv.qt.movie", "@moviename " + name_token(d, index));
}

void *drag_javascript_jsui(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    return uibox(d, view, index, "jsui", {{"filename", 0, true}});
}

void *drag_javascript_js(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    return newobj(d, view, "js", name_token(d, index));
}

void *drag_text_text(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    return newobj(d, view, "text", name_token(d, index));
}

void *drag_shader_shader(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    // The file comes last, after its own @file, and as one token, so no part of the name can be
    // taken for a further argument.
    return newobj(d, view, "ruv.gl.shader", "foo @name new_shader @file " + name_token(d, index));
}

void *drag_shader_slab(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    return newobj(d, view, "ruv.gl.slab", "foo @file " + name_token(d, index));
}

void *drag_webpage_jweb(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    return uibox(d, view, index, "jweb", {{"url", 0, true}});
}

void *drag_folder_umenu(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    // The folder's name becomes the prefix; the other two attributes are plain numbers, stored in
    // the order listed.
    return uibox(d, view, index, "umenu", {{"prefix", 0, true}, {"autopopulate", 1, false}, {"depth", 1, false}});
}

void *drag_folder_folder(t_jpatcher *, t_jdrag *d, long index, t_object *view, void *)
{
    return newobj(d, view, "folder", name_token(d, index));
}

// Pairs a message with its handler. All handlers share one signature, which must match the
// arguments perform sends in jdrag_drop.cpp after the receiver: the drag, the index, the view and
// the data.
struct Bound {
    const char *message;
    Handler handler;
};

// Each message in the row tables above needs an entry here. Without one, perform would find no
// method on the patcher, which is both receiver and offerer, and the drop would do nothing while
// still counting as performed.
constexpr Bound k_handlers[] = {
    {"drag_attr_dollarargs", drag_attr_dollarargs},
    {"drag_attr_values", drag_attr_values},
    {"drag_patcher_abstraction", drag_patcher_abstraction},
    {"drag_patcher_subpatcher", drag_patcher_subpatcher},
    {"drag_patcher_insert", drag_patcher_insert},
    {"drag_patcher_bpatcher", drag_patcher_bpatcher},
    {"drag_patcher_open", drag_patcher_open},
    {"drag_object_new", drag_object_new},
    {"drag_prototype", drag_prototype},
    {"drag_clipping_patcher", drag_patcher_insert},
    {"drag_clipping_bpatcher", drag_patcher_bpatcher},
    {"drag_clipping_open", drag_patcher_open},
    {"drag_file_message", drag_file_message},
    {"drag_image_fpic", drag_image_fpic},
    {"drag_image_embedded", drag_image_embedded},
    {"drag_audiofile_sfplay", drag_audiofile_sfplay},
    {"drag_audiofile_buffer", drag_audiofile_buffer},
    {"drag_audioplugin_vst", drag_audioplugin_vst},
    {"drag_movie_imovie", drag_movie_imovie},
    {"drag_movie_qtmovie", drag_movie_qtmovie},
    {"drag_javascript_jsui", drag_javascript_jsui},
    {"drag_javascript_js", drag_javascript_js},
    {"drag_text_text", drag_text_text},
    {"drag_shader_shader", drag_shader_shader},
    {"drag_shader_slab", drag_shader_slab},
    {"drag_webpage_jweb", drag_webpage_jweb},
    {"drag_folder_umenu", drag_folder_umenu},
    {"drag_folder_folder", drag_folder_folder},
};

} // namespace

// Appends one action per row with the patcher as the offerer, and doesn't clear earlier ones. A
// null item text counts as empty.
void jpatcher_dragadd(t_jpatcher *p, t_jdrag *d, const t_jpatcher_dragspec *table, long count, const char *itemtext)
{
    if (!d || !table)
        return;
    for (long i = 0; i < count; i++) {
        char description[2048];
        // The row's description is the format, so it may hold at most one "%s" and no other
        // conversion; a literal percent sign has to be doubled. Percent signs in the item text do
        // no harm. A longer text is cut to 2047 bytes.
        std::snprintf(description, sizeof description, table[i].description, itemtext ? itemtext : "");
        jdrag_add(d, (t_object *)p, gensym(table[i].message), description,
                  table[i].data ? gensym(table[i].data) : nullptr);
    }
}

// Answers 1 when the patcher offers actions. A locked patcher and a drag without a common known
// role are turned down before anything is added.
long jpatcher_acceptsdrag(t_jpatcher *p, t_jdrag *d, t_object *view)
{
    if (!p || !d || locked_for(p, view))
        return 0;
    const Role *r = matching_role(d);
    if (!r)
        return 0;
    // The descriptions name the first item, even though the chosen action is later sent for each.
    // The text lies in the buffer jdrag_getitemstring reuses, so it must not be called again
    // before the rows are added.
    jpatcher_dragadd(p, d, r->rows, r->count, jdrag_getitemstring(d, 0, 0, 0));
    return 1;
}

// Turns the view's "dragactive" state on; jpatcher_dragexit turns it off, both when the drag
// leaves and after a drop.
void jpatcher_dragenter(t_jpatcher *, t_jdrag *, t_object *view)
{
    if (view)
        object_method(view, gensym("dragactive"), (void *)(t_ptr_int)1);
}

// Nothing to do while the drag moves: the actions don't depend on the position within the patcher.
void jpatcher_dragmove(t_jpatcher *, t_jdrag *, t_object *) {}

void jpatcher_dragexit(t_jpatcher *, t_jdrag *, t_object *view)
{
    if (view)
        object_method(view, gensym("dragactive"), (void *)(t_ptr_int)0);
}

void jpatcher_dragdrop(t_jpatcher *p, t_jdrag *d, t_object *view, void *, long x, long y)
{
    t_jpatchercontroller *c = controller_of(p);
    // One transaction around the whole drop makes the boxes of all items a single undo step.
    // Without a controller the drop is still processed, but jdrag_createobject then makes no box.
    if (c)
        jpatchercontroller_begintransaction_localized(c, gensym("drag"));
    jdrag_process_drop(d, (t_object *)p, view, gensym("dropaction"), (double)x, (double)y);
    if (c)
        jpatchercontroller_endtransaction(c);
    // The drag is passed as null because it may be gone: jdrag_process_drop frees it at its end if
    // it was released during the drop.
    jpatcher_dragexit(p, nullptr, view);
}

void jpatcher_adddragmethods(t_class *c)
{
    // ATOMTYPE_CANT marks methods called from C with raw arguments, which a patcher's message
    // boxes can't send. Such calls aren't type checked, so the senders must keep to the exact
    // signatures.
    class_addmethod(c, (method)jpatcher_acceptsdrag, "acceptsdrag", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_dragenter, "dragenter", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_dragmove, "dragmove", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_dragexit, "dragexit", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_dragdrop, "dragdrop", ATOMTYPE_CANT, 0);
    // Binding by the row's message is what lets perform find the handler on the patcher with
    // object_getmethod.
    for (const Bound &b : k_handlers)
        class_addmethod(c, (method)b.handler, b.message, ATOMTYPE_CANT, 0);
}
