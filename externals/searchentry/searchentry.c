/* The search field "searchentry": a one-line text field that is edited in a
   locked view with a click, shows its empty text in grey while nothing is
   typed, and tells its clients "searchtext" with the typed text (a symbol)
   when Return is pressed (or at every key with "output_on_keypress"). The
   documentation window is its client. Built as the external bundle
   searchentry.zno against the API stub library only. */
#include <stddef.h>
#include <string.h>

#include "core/kernel/kernel.h"
#include "jpatcherlib/patcher/patcher.h"

typedef struct {
    t_jbox s_box;
    t_symbol *s_emptytext;       /* "emptytext": shown while the field is empty */
    char s_output_on_keypress;   /* "output_on_keypress": every change is sent */
    char s_repetitious;          /* "repetitious": the same text may be sent again */
    t_symbol *s_sent;            /* the text last sent, or null */
    t_symbol *s_typed;           /* the text being typed (the field takes it when the edit ends) */
} t_searchentry;

#define SEARCHENTRY_FLAGS (BOXFLAG_TEXTFIELD | BOXFLAG_DRAWBODY)
/* The key code of Return in "keyfilter". */
#define SEARCHENTRY_RETURN (-4)

static t_class *s_searchentry_class;

static void searchentry_send(t_searchentry *x, const char *text)
{
    t_symbol *s = gensym(text ? text : "");
    if (!x->s_repetitious && s == x->s_sent)
        return;
    x->s_sent = s;
    object_notify(x, gensym("searchtext"), s);
}

/* The text as typed so far, else the field's own. */
static const char *searchentry_text(t_searchentry *x)
{
    t_object *field = jbox_get_textfield(&x->s_box);
    char *text = NULL;
    long size = 0;
    if (x->s_typed)
        return x->s_typed->s_name;
    if (field)
        object_method(field, gensym("gettextptr"), &text, &size);
    return text ? text : "";
}

/* Return sends the text, then ends the edit as the field's Return does. */
static long searchentry_keyfilter(t_searchentry *x, t_object *view, long *keycode, long *modifiers, long *character)
{
    (void)view;
    (void)modifiers;
    (void)character;
    if (keycode && *keycode == SEARCHENTRY_RETURN)
        searchentry_send(x, searchentry_text(x));
    return 1;
}

static void searchentry_settext(t_searchentry *x, const char *text)
{
    x->s_typed = gensym(text ? text : "");
    if (x->s_output_on_keypress)
        searchentry_send(x, text);
}

static t_err searchentry_setemptytext(t_searchentry *x, void *attr, long ac, t_atom *av)
{
    t_object *field = jbox_get_textfield(&x->s_box);
    (void)attr;
    x->s_emptytext = ac > 0 && atom_gettype(av) == ATOMTYPE_SYMBOL ? atom_getsym(av) : gensym("");
    if (field)
        textfield_set_emptytext(field, x->s_emptytext);
    return 0;
}

static void searchentry_getdrawparams(t_searchentry *x, t_object *view, t_jboxdrawparams *params)
{
    (void)x;
    (void)view;
    params->d_cornersize = 8;
    params->d_borderthickness = 1;
    params->d_bordercolor.red = params->d_bordercolor.green = params->d_bordercolor.blue = 0.6;
    params->d_bordercolor.alpha = 1;
    params->d_boxfillcolor.red = params->d_boxfillcolor.green = params->d_boxfillcolor.blue = 1;
    params->d_boxfillcolor.alpha = 1;
}

static void *searchentry_new(t_symbol *s, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    t_searchentry *x;
    t_object *field;
    long made;
    (void)s;
    if (!d)
        return NULL;
    x = (t_searchentry *)object_alloc(s_searchentry_class);
    if (!x)
        return NULL;
    x->s_emptytext = gensym("");
    x->s_output_on_keypress = 0;
    x->s_repetitious = 0;
    x->s_sent = NULL;
    x->s_typed = NULL;
    made = jbox_new(&x->s_box, SEARCHENTRY_FLAGS, argc, argv);
    x->s_box.b_heldobject = (t_object *)x;
    field = jbox_get_textfield(&x->s_box);
    if (field) {
        /* One line, edited in the locked window with a click; Return ends it. */
        textfield_set_editonclick(field, 1);
        textfield_set_wantsreturn(field, 0);
        textfield_set_wordwrap(field, 0);
        textfield_set_autoscroll(field, 1);
        textfield_set_selectallonedit(field, 1);
    }
    attr_dictionary_process(x, d);
    if (made == 0)
        jbox_ready(&x->s_box);
    return x;
}

static void searchentry_free(t_searchentry *x)
{
    jbox_free(&x->s_box);
}

int main(void)
{
    t_class *c = class_new("searchentry", (method)searchentry_new, (method)searchentry_free,
                           sizeof(t_searchentry), NULL, ATOMTYPE_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, SEARCHENTRY_FLAGS);
    class_addattr(c, (t_object *)attr_offset_new("emptytext", gensym("symbol"), 0, NULL,
                                                 (method)searchentry_setemptytext,
                                                 (long)offsetof(t_searchentry, s_emptytext)));
    class_addattr(c, (t_object *)attr_offset_new("output_on_keypress", gensym("char"), 0, NULL, NULL,
                                                 (long)offsetof(t_searchentry, s_output_on_keypress)));
    class_addattr(c, (t_object *)attr_offset_new("repetitious", gensym("char"), 0, NULL, NULL,
                                                 (long)offsetof(t_searchentry, s_repetitious)));
    class_addmethod(c, (method)searchentry_keyfilter, "keyfilter", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)searchentry_settext, "settext", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)searchentry_getdrawparams, "getdrawparams", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_searchentry_class = c;
    return 0;
}
