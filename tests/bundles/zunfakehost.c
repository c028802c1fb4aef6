/* The tests' stand-in for the host that runs device patchers (the real host
   is not on this machine), built as the external bundle zunfakehost.zno
   against the API stub library only. Its box "zunfakehost", made in a
   device patcher, puts a device object under "##plugdevice##" and a plug
   interface under "##pluginterface##" in its top patcher's extension table.
   The device answers every message the parameter layer sends a host device
   and records each call; the plug interface hands out an automation buffer
   and an audio buffer whose "write" and "server_gettimestamp" are recorded;
   the object bound to "zilf_kernel" records the help texts. Messages of the
   box:
     colors NAME r g b [a] ...   sends "colors_changed" with a dictionary of
                                 those colours to the thing bound to
                                 "param_global_instance", as the host does
     dump                        prints every recorded call, in order, on
                                 standard output ("zunfakehost: ...")
     getdefault NAME             prints the named object default's value
     learningcolor N, devicestate N, parameterstate INDEX STATE,
     contextmenu ITEM..., bufferfull 0|1, timestamp T
                                 set what the device and buffers answer */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "core/kernel/kernel.h"
#include "jpatcherlib/patcher/patcher.h"

/* k_line counts the terminating zero, so a recorded line holds at most 199 characters. Valid
   parameter indices run from 0 to k_states - 1, which is 63. */
enum { k_log_lines = 256, k_line = 200, k_states = 64, k_items = 8 };

/* The log and the settings below are file-wide, not kept per object: the device, both buffers, the
   help object and each host box share them, so the log keeps calls to different objects in one
   common order. */
static char s_log[k_log_lines][k_line];
static int s_logged;
static t_atom_long s_learningcolor = 5;
static t_atom_long s_devicestate;
static t_atom_long s_states[k_states];
static t_symbol *s_items[k_items];
static long s_nitems;
static long s_full;
static double s_timestamp = 1000;

/* The attribute has the compiler check the arguments against the format, so the t_atom_long values
   are cast to long to match %ld. */
static void record(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

static void record(const char *fmt, ...)
{
    va_list ap;
    /* Once 256 lines are held, later calls are dropped and the earliest ones kept. The test comes
       before va_start, so this return leaves no argument list open. */
    if (s_logged >= k_log_lines)
        return;
    va_start(ap, fmt);
    vsnprintf(s_log[s_logged++], k_line, fmt, ap);
    va_end(ap);
}

static void say(const char *text)
{
    printf("zunfakehost: %s\n", text);
    /* Flushing each line lets a reader on a pipe see it at once instead of when the buffer fills. */
    fflush(stdout);
}

/* ---- the device ---- */

typedef struct {
    /* The device has no fields of its own: its answers come from the file-wide settings, so a
       message to the box changes what it says from the next call on. */
    t_object d_ob;
} t_fakedevice;

static t_class *s_device_class, *s_plug_class, *s_buffer_class, *s_zilf_class, *s_host_class;

/* Answers through rv from the table that "parameterstate" fills. After "parameterstate 3 2",
   asking for 3 records "3 -> 2". With no argument the index becomes -1, and an index outside 0 to
   63 is answered with 0; both are still recorded. */
static t_err device_getparameterstate(t_fakedevice *x, long ac, t_atom *av, t_atom *rv)
{
    t_atom_long index = ac > 0 && av ? atom_getlong(av) : -1;
    t_atom_long state = index >= 0 && index < k_states ? s_states[index] : 0;
    (void)x;
    record("device getparameterstate %ld -> %ld", (long)index, (long)state);
    if (rv)
        atom_setlong(rv, state);
    return 0;
}

static t_err device_getdevicestate(t_fakedevice *x, long ac, t_atom *av, t_atom *rv)
{
    (void)x, (void)ac, (void)av;
    record("device getdevicestate -> %ld", (long)s_devicestate);
    if (rv)
        atom_setlong(rv, s_devicestate);
    return 0;
}

/* Unlike the two queries above, this one takes plain C arguments and writes its answer through the
   result pointer. The buffer argument is ignored. */
static void device_getlearningcolor(t_fakedevice *x, void *buffer, t_atom_long *result)
{
    (void)x, (void)buffer;
    record("device getlearningcolor -> %ld", (long)s_learningcolor);
    if (result)
        *result = s_learningcolor;
}

static void device_deviceselected(t_fakedevice *x)
{
    (void)x;
    record("device deviceselected");
}

static void device_focus(t_fakedevice *x, long index)
{
    (void)x;
    record("device focus %ld", index);
}

static void device_begingesture(t_fakedevice *x)
{
    (void)x;
    record("device begingesture");
}

static void device_endgesture(t_fakedevice *x)
{
    (void)x;
    record("device endgesture");
}

/* Copies the items set by "contextmenu" into the caller's arrays, all unchecked, and sets the
   count. The incoming count is not read, so the arrays need room for up to k_items entries. Either
   array may be null and is then skipped; a null count ends the call after it has been recorded. */
static void device_contextmenu_items(t_fakedevice *x, long index, long *count, t_symbol **items, long *checks,
                                     void *third)
{
    long i;
    (void)x, (void)third;
    record("device contextmenu_items %ld -> %ld", index, s_nitems);
    if (!count)
        return;
    for (i = 0; i < s_nitems; i++) {
        if (items)
            items[i] = s_items[i];
        if (checks)
            checks[i] = 0;
    }
    *count = s_nitems;
}

static void device_contextmenu_action(t_fakedevice *x, long index, long item)
{
    (void)x;
    record("device contextmenu_action %ld %ld", index, item);
}

static void device_blob_changed(t_fakedevice *x)
{
    (void)x;
    record("device blob_changed");
}

static void device_fileref_changed(t_fakedevice *x, t_atom *name, t_atom *path, t_atom *result)
{
    (void)x, (void)result;
    /* A null name or path is logged as an empty string, and result is left untouched. */
    record("device fileref_changed %s %s", name ? atom_getsym(name)->s_name : "", path ? atom_getsym(path)->s_name : "");
}

/* ---- the plug interface and its buffers ---- */

typedef struct {
    t_object b_ob;
    /* The pointer is kept without copying the text, so it must outlive the buffer; host_new passes
       string literals. */
    const char *b_name;   /* "automation" or "audio" */
} t_fakebuffer;

typedef struct {
    t_object p_ob;
    t_fakebuffer *p_automation;
    t_fakebuffer *p_audio;
} t_fakeplug;

/* Returns 1 for an accepted event and 0 while "bufferfull" is set, which applies to both buffers
   at once. The event itself is not examined, only the two numbers are logged. */
static long buffer_write(t_fakebuffer *x, long a, long b, void *event)
{
    (void)event;
    record("%s write %ld %ld -> %ld", x->b_name, a, b, s_full ? 0L : 1L);
    return s_full ? 0 : 1;
}

static void buffer_server_gettimestamp(t_fakebuffer *x, double *time)
{
    record("%s server_gettimestamp -> %g", x->b_name, s_timestamp);
    if (time)
        *time = s_timestamp;
}

static t_fakebuffer *buffer_new(const char *name)
{
    t_fakebuffer *x = (t_fakebuffer *)object_alloc(s_buffer_class);
    if (x)
        x->b_name = name;
    return x;
}

/* The caller gets a borrowed pointer: the plug still owns the buffer and frees it in plug_free. It
   is null if the buffer could not be allocated. */
static void *plug_automationoutput(t_fakeplug *x)
{
    record("plug automationoutput");
    return x->p_automation;
}

static void *plug_audiobuffer(t_fakeplug *x)
{
    record("plug audiobuffer");
    return x->p_audio;
}

static void plug_free(t_fakeplug *x)
{
    if (x->p_automation)
        object_free(x->p_automation);
    if (x->p_audio)
        object_free(x->p_audio);
}

/* ---- the help texts ---- */

static void zilf_showhelptext(t_object *x, void *headline, void *text)
{
    (void)x, (void)headline, (void)text;
    record("zilf_kernel showhelptext");
}

static void zilf_clearhelptext(t_object *x, t_object *device)
{
    (void)x, (void)device;
    record("zilf_kernel clearhelptext");
}

/* ---- the box ---- */

typedef struct {
    t_object h_ob;
} t_fakehost;

static void *host_new(t_symbol *s, long ac, t_atom *av)
{
    /* While a patcher is being built, the symbol "#P" is bound to it. Going on to the top patcher
       means a box inside a subpatcher still registers its objects at the top level. */
    t_object *building = gensym("#P")->s_thing;
    t_jpatcher *top = building ? jpatcher_get_toppatcher((t_jpatcher *)building) : NULL;
    t_fakehost *x;
    t_fakeplug *plug;
    (void)s, (void)ac, (void)av;
    if (!top) {
        error("zunfakehost: no device patcher to be the host of");
        return NULL;
    }
    x = (t_fakehost *)object_alloc(s_host_class);
    plug = (t_fakeplug *)object_alloc(s_plug_class);
    if (!x || !plug)
        return x;
    /* The buffers are put in before the plug is stored, so whoever looks it up in the table finds
       it already filled. */
    plug->p_automation = buffer_new("automation");
    plug->p_audio = buffer_new("audio");
    /* The device patcher keeps both and frees them with itself. */
    object_obex_store(top, gensym("##plugdevice##"), (t_object *)object_alloc(s_device_class));
    object_obex_store(top, gensym("##pluginterface##"), (t_object *)plug);
    return x;
}

/* Splits the list at its symbols: each symbol is a name, and the numbers up to the next symbol are
   its colour. For "a 1 0 0 b 0 1 0 1", i goes from 0 to 4 to 9, giving "a" three atoms and "b"
   four. */
static void host_colors(t_fakehost *x, t_symbol *s, long ac, t_atom *av)
{
    t_dictionary *d = dictionary_new();
    t_object *global = gensym("param_global_instance")->s_thing;
    long i = 0, colours = 0;
    (void)x, (void)s;
    while (d && i < ac) {
        long first = i + 1, n = 0;
        /* Numbers before the first name belong to no colour and are skipped one by one. */
        if (atom_gettype(av + i) != ATOMTYPE_SYMBOL) {
            i++;
            continue;
        }
        while (first + n < ac && atom_gettype(av + first + n) != ATOMTYPE_SYMBOL)
            n++;
        /* A name followed directly by another name is still appended, with n = 0, and counted. */
        dictionary_appendatoms(d, atom_getsym(av + i), n, av + first);
        colours++;
        i = first + n;
    }
    /* The dictionary is lent for this call only, as it is freed right after it. */
    if (global && d)
        object_method(global, gensym("colors_changed"), d);
    if (d)
        object_free(d);
    /* Logged after the call, so this line stands behind anything recorded while the message was
       being handled. It is written even when no global object was bound. */
    record("host colors_changed %ld", colours);
}

/* The log is not cleared, so a second dump repeats the earlier lines. "dump done" tells the reader
   where the output ends. */
static void host_dump(t_fakehost *x)
{
    int i;
    (void)x;
    for (i = 0; i < s_logged; i++)
        say(s_log[i]);
    say("dump done");
}

/* Prints its answer straight away instead of recording it, so it does not appear in a dump. */
static void host_getdefault(t_fakehost *x, t_symbol *name)
{
    t_object *global = gensym("param_global_instance")->s_thing;
    t_object *defaults = global ? (t_object *)object_method(global, gensym("getdefaults")) : NULL;
    long ac = 0;
    t_atom *av = NULL;
    char *text = NULL, line[k_line];
    long size = 0;
    (void)x;
    /* With a size of 0 and a null text, atom_gettext allocates the string itself, so it is freed
       below along with the atoms. If the object or the value is not found, text stays null and
       "(none)" is printed. */
    if (defaults && object_attr_getvalueof(defaults, name, &ac, &av) == 0)
        atom_gettext(ac, av, &size, &text, 0);
    snprintf(line, sizeof line, "default %s %s", name->s_name, text ? text : "(none)");
    say(line);
    sysmem_freeptr(text);
    sysmem_freeptr(av);
}

static void host_learningcolor(t_fakehost *x, t_atom_long n)
{
    (void)x;
    s_learningcolor = n;
}

static void host_devicestate(t_fakehost *x, t_atom_long n)
{
    (void)x;
    s_devicestate = n;
}

static void host_parameterstate(t_fakehost *x, t_atom_long index, t_atom_long state)
{
    (void)x;
    /* An index outside the table is ignored, in keeping with the 0 that device_getparameterstate
       answers for it. */
    if (index >= 0 && index < k_states)
        s_states[index] = state;
}

static void host_contextmenu(t_fakehost *x, t_symbol *s, long ac, t_atom *av)
{
    long i;
    (void)x, (void)s;
    /* Each message replaces the whole list: no arguments empty it, and from ten items the first
       eight are kept. */
    for (s_nitems = 0, i = 0; i < ac && s_nitems < k_items; i++)
        s_items[s_nitems++] = atom_getsym(av + i);
}

static void host_bufferfull(t_fakehost *x, t_atom_long full)
{
    (void)x;
    /* Any nonzero value counts as full. */
    s_full = full;
}

static void host_timestamp(t_fakehost *x, double t)
{
    (void)x;
    s_timestamp = t;
}

/* Registers a helper class under "nobox", so that it cannot be typed into a patcher as a box. It
   has no constructor; instances come from object_alloc here. */
static t_class *plain_class(const char *name, method fn_free, long size)
{
    t_class *c = class_new(name, NULL, fn_free, size, NULL, 0);
    class_register(gensym("nobox"), c);
    return c;
}

int main(void)
{
    t_class *c;
    s_device_class = plain_class("zunfakedevice", NULL, sizeof(t_fakedevice));
    /* ATOMTYPE_CANT methods receive the caller's C arguments as they are, with no type checks, so
       each signature here must match what the sender passes. */
    class_addmethod(s_device_class, (method)device_getparameterstate, "getparameterstate", ATOMTYPE_CANT, 0);
    class_addmethod(s_device_class, (method)device_getdevicestate, "getdevicestate", ATOMTYPE_CANT, 0);
    class_addmethod(s_device_class, (method)device_getlearningcolor, "getlearningcolor", ATOMTYPE_CANT, 0);
    class_addmethod(s_device_class, (method)device_deviceselected, "deviceselected", ATOMTYPE_CANT, 0);
    class_addmethod(s_device_class, (method)device_focus, "focus", ATOMTYPE_CANT, 0);
    class_addmethod(s_device_class, (method)device_begingesture, "begingesture", ATOMTYPE_CANT, 0);
    class_addmethod(s_device_class, (method)device_endgesture, "endgesture", ATOMTYPE_CANT, 0);
    class_addmethod(s_device_class, (method)device_contextmenu_items, "contextmenu_items", ATOMTYPE_CANT, 0);
    class_addmethod(s_device_class, (method)device_contextmenu_action, "contextmenu_action", ATOMTYPE_CANT, 0);
    class_addmethod(s_device_class, (method)device_blob_changed, "blob_changed", ATOMTYPE_CANT, 0);
    class_addmethod(s_device_class, (method)device_fileref_changed, "fileref_changed", ATOMTYPE_CANT, 0);

    s_buffer_class = plain_class("zunfakebuffer", NULL, sizeof(t_fakebuffer));
    class_addmethod(s_buffer_class, (method)buffer_write, "write", ATOMTYPE_CANT, 0);
    class_addmethod(s_buffer_class, (method)buffer_server_gettimestamp, "server_gettimestamp", ATOMTYPE_CANT, 0);

    s_plug_class = plain_class("zunfakeplug", (method)plug_free, sizeof(t_fakeplug));
    class_addmethod(s_plug_class, (method)plug_automationoutput, "automationoutput", ATOMTYPE_CANT, 0);
    class_addmethod(s_plug_class, (method)plug_audiobuffer, "audiobuffer", ATOMTYPE_CANT, 0);

    s_zilf_class = plain_class("zunfakezilf", NULL, sizeof(t_object));
    class_addmethod(s_zilf_class, (method)zilf_showhelptext, "showhelptext", ATOMTYPE_CANT, 0);
    class_addmethod(s_zilf_class, (method)zilf_clearhelptext, "clearhelptext", ATOMTYPE_CANT, 0);
    /* The help object is bound only if the name is still free. An object already bound there stays
       in place, and its help calls are then not recorded. The class must be registered before this
       allocation. */
    if (!gensym("zilf_kernel")->s_thing)
        gensym("zilf_kernel")->s_thing = (t_object *)object_alloc(s_zilf_class);

    c = class_new("zunfakehost", (method)host_new, NULL, sizeof(t_fakehost), NULL, ATOMTYPE_GIMME, 0);
    /* ATOMTYPE_GIMME hands over the selector, a count and the atoms, whereas the typed entries
       below pass converted values, a double for ATOMTYPE_FLOAT; the handlers' parameters follow
       from that. */
    class_addmethod(c, (method)host_colors, "colors", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)host_dump, "dump", 0);
    class_addmethod(c, (method)host_getdefault, "getdefault", ATOMTYPE_SYMBOL, 0);
    class_addmethod(c, (method)host_learningcolor, "learningcolor", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)host_devicestate, "devicestate", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)host_parameterstate, "parameterstate", ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)host_contextmenu, "contextmenu", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)host_bufferfull, "bufferfull", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)host_timestamp, "timestamp", ATOMTYPE_FLOAT, 0);
    class_register(gensym("box"), c);
    s_host_class = c;
    return 0;
}
