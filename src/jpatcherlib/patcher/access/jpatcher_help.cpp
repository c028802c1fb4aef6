// The clipboard's data-type query and the help, reference-page and query
// entry points that plug-ins and the interface call by class name.
#include "jpatcherlib/patcher/access/jpatcher_help.h"

#include "core/files/paths/path.h"
#include "core/files/search/nametab.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/data/clipboard.h"

#include <string>

namespace {

// The query text is cut where the message text it stands for, @default_query
// "TEXT" with its quotes and ending zero, would pass 1,024 characters.
constexpr size_t k_message_max = 1024;
constexpr size_t k_query_max = k_message_max - 1 - (sizeof("@default_query \"\"") - 1);

// The help name of a class name: the registered one, else the name of the
// loaded box class of that name, else the name itself.
t_symbol *help_name(const char *classname)
{
    char buf[MAX_FILENAME_CHARS];
    t_symbol *name = gensym(classname);
    if (nametab_helpname(buf, name))
        return gensym(buf);
    if (t_class *c = class_findbyname(gensym("box"), name))
        return c->c_sym;
    return name;
}

// The name a reference page is filed under: the registered help name, else
// "patcher" for "jpatcher", else the name itself.
t_symbol *refpage_name(const char *classname)
{
    char buf[MAX_FILENAME_CHARS];
    t_symbol *name = gensym(classname);
    if (nametab_helpname(buf, name))
        return gensym(buf);
    return name == gensym("jpatcher") ? gensym("patcher") : name;
}

} // namespace

long jclipboard_datatypes(void)
{
    t_object *cb = (t_object *)object_new(gensym("nobox"), gensym("clipboard"));
    if (!cb)
        return 0;
    long sum = 0;
    for (long type : {CLIPBOARD_TYPE_BINBUF, CLIPBOARD_TYPE_JSON, CLIPBOARD_TYPE_JSON_ATTRIBUTES, CLIPBOARD_TYPE_IMAGE,
                      CLIPBOARD_TYPE_TEXT})
        if (object_method(cb, gensym("hasdatatype"), (void *)(t_ptr_int)type))
            sum += type;
    object_free(cb);
    return sum;
}

void object_gethelpfilename(t_object *, char *) {}
void openhelp(const char *) {}
void object_openhelp(t_object *) {}
void object_getrefpagefilename(t_object *, char *) {}
void openrefpage(const char *) {}
void object_openrefpage(t_object *) {}
void object_openquery(t_object *) {}

void classname_openhelp(const char *classname)
{
    if (classname)
        (void)help_name(classname);
}

void classname_openrefpage(const char *classname)
{
    if (classname)
        (void)refpage_name(classname);
}

// The name goes into one symbol atom as it is, so quotes, '@', ';' or blanks
// in it stay part of the searched text and never change the message.
void classname_openquery(const char *classname)
{
    t_object *zun = gensym("zun")->s_thing;
    if (!classname || !zun)
        return;
    std::string text = std::string("ezquery text contains ") + classname;
    if (text.size() > k_query_max)
        text.resize(k_query_max);
    t_atom av[2];
    atom_setsym(av, gensym("@default_query"));
    atom_setsym(av + 1, gensym(text.c_str()));
    object_method_typed(zun, gensym("newfilebrowser"), 2, av, nullptr);
}
