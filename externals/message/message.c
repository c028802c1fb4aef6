/* The message box "message": a box that shows a stored message text and
   sends it. A click in a locked view, or any message but "set" at its
   inlet, evaluates the text with the atoms that arrived as its dollar
   arguments: its first message leaves by the outlet (a comma sends the
   next one the same way), and each line after a semicolon goes to the
   object bound to the line's first word. "set" replaces the text. In an
   unlocked view the text is edited in place, as an object box's is, and
   the box keeps itself. Built as the external bundle message.zno against
   the API stub library only; the patcher makes its boxes from documents,
   pastes and old-format "#P message" lines. */
#include <stddef.h>
#include <string.h>

#include "core/kernel/kernel.h"
#include "jpatcherlib/patcher/patcher.h"
#include "textbox.h"

typedef struct {
    t_jbox m_box;
    t_jrgba m_bgcolor;   /* the body colour */
    void *m_outlet;      /* where the text's first message leaves */
    char m_pressed;      /* held down by a click in a locked view */
} t_message;

/* A text field showing the box text, one inlet (the box's own) and one
   outlet, ports drawn also when locked, the body filled. */
#define MESSAGE_FLAGS                                                                                          \
    (BOXFLAG_DRAWFIRSTIN | BOXFLAG_TEXTFIELD | BOXFLAG_COLOR | BOXFLAG_BOXTEXT | BOXFLAG_LOCKEDPORTS |       \
     BOXFLAG_DRAWBODY | BOXFLAG_FIXWIDTH)

static t_class *s_message_class;

/* Sends the text with the arguments ($1 the first). The text is read from
   a copy: what it sends may come back as "set" and replace it meanwhile. */
static void message_evaluate(t_message *x, long argc, t_atom *argv)
{
    t_atombuf *text = x->m_box.b_boxtext;
    t_atombuf *copy;
    if (!text || text->a_argc <= 0)
        return;
    copy = atombuf_new(text->a_argc, text->a_argv);
    if (!copy)
        return;
    atombuf_eval(copy, argc, argv, (t_object *)x->m_outlet);
    atombuf_free(copy);
}

static void message_bang(t_message *x)
{
    message_evaluate(x, 0, NULL);
}

static void message_int(t_message *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    message_evaluate(x, 1, &a);
}

static void message_float(t_message *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    message_evaluate(x, 1, &a);
}

static void message_list(t_message *x, t_symbol *s, long argc, t_atom *argv)
{
    (void)s;
    message_evaluate(x, argc, argv);
}

/* A message of any other name: its name is $1, its atoms follow. */
static void message_anything(t_message *x, t_symbol *s, long argc, t_atom *argv)
{
    t_atom args[ATOMBUF_MAXARGS];
    long n = 1;
    atom_setsym(args, s);
    for (long i = 0; i < argc && n < ATOMBUF_MAXARGS; i++)
        args[n++] = argv[i];
    message_evaluate(x, n, args);
}

/* The text shown again, and the box repainted. */
static void message_show(t_message *x)
{
    jbox_updatetextfield(&x->m_box);
    jbox_redraw(&x->m_box);
}

/* "set": the atoms become the text (";" and "," separators, "$1" a dollar
   argument again), sending nothing. */
static void message_set(t_message *x, t_symbol *s, long argc, t_atom *argv)
{
    (void)s;
    atombuf_replace(&x->m_box.b_boxtext, NULL, argc, argv);
    message_show(x);
}

/* The text typed into the box becomes its text. */
static void message_enter(t_message *x)
{
    t_object *field = jbox_get_textfield(&x->m_box);
    char *typed = NULL, *copy;
    long capacity = 0;
    size_t length;
    if (!field)
        return;
    object_method(field, gensym("gettextptr"), &typed, &capacity);
    if (!typed)
        return;
    /* The lexer reads the text the field still holds: it is copied first,
       as showing the new text rewrites the field's. */
    length = strlen(typed);
    copy = sysmem_newptr((long)length + 1);
    if (!copy)
        return;
    memcpy(copy, typed, length + 1);
    atombuf_text(&x->m_box.b_boxtext, &copy, (long)length);
    sysmem_freeptr(copy);
    message_show(x);
}

static void message_mousedown(t_message *x, t_object *view, t_pt pt, long modifiers)
{
    (void)view;
    (void)pt;
    (void)modifiers;
    x->m_pressed = 1;
    jbox_redraw(&x->m_box);
    message_evaluate(x, 0, NULL);
}

static void message_mouseup(t_message *x, t_object *view, t_pt pt, long modifiers)
{
    (void)view;
    (void)pt;
    (void)modifiers;
    x->m_pressed = 0;
    jbox_redraw(&x->m_box);
}

/* A thin border round a rounded body, darker while a click holds it. */
static void message_getdrawparams(t_message *x, t_object *view, t_jboxdrawparams *params)
{
    (void)view;
    params->d_inletheight = 3;
    params->d_inletvoffset = 0;
    params->d_outletheight = 3;
    params->d_outletvoffset = 0;
    params->d_cornersize = 6;
    params->d_borderthickness = 1;
    params->d_bordercolor = x->m_box.b_color;
    params->d_boxfillcolor = x->m_bgcolor;
    if (x->m_pressed) {
        params->d_boxfillcolor.red *= 0.75;
        params->d_boxfillcolor.green *= 0.75;
        params->d_boxfillcolor.blue *= 0.75;
    }
}

static void *message_new(t_symbol *s, long argc, t_atom *argv)
{
    t_message *x = (t_message *)object_alloc(s_message_class);
    (void)s;
    if (!x)
        return NULL;
    x->m_bgcolor.red = x->m_bgcolor.green = x->m_bgcolor.blue = 0.867;
    x->m_bgcolor.alpha = 1;
    x->m_pressed = 0;
    textbox_new(&x->m_box, MESSAGE_FLAGS, argc, argv);
    x->m_box.b_heldobject = (t_object *)x;
    x->m_outlet = outlet_new(x, NULL);
    jbox_ready(&x->m_box);
    return x;
}

static void message_free(t_message *x)
{
    jbox_free(&x->m_box);
}

int main(void)
{
    t_class *c = class_new("message", (method)message_new, (method)message_free, sizeof(t_message), NULL,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, MESSAGE_FLAGS);
    textbox_addbgcolor(c, (long)offsetof(t_message, m_bgcolor), "0.867 0.867 0.867 1.");
    class_attr_addattr_parse(c, "color", "default", gensym("float64"), 0, "0.6 0.6 0.6 1.");
    class_addmethod(c, (method)message_bang, "bang", 0);
    class_addmethod(c, (method)message_int, "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)message_float, "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)message_list, "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)message_anything, "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)message_set, "set", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)message_enter, "enter", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)message_mousedown, "mousedown", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)message_mouseup, "mouseup", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)message_getdrawparams, "getdrawparams", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_message_class = c;
    return 0;
}
