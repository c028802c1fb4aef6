/* The comment "comment": a box that shows its text wrapped at the box's
   width, with no ports and no frame, over a body colour that is clear
   unless set. Its text is kept as it was typed or read, not as message
   atoms. In an unlocked view it is edited in place, as an object box is.
   Built as the external bundle comment.zno against the API stub library
   only; the patcher makes its boxes from documents, pastes and old-format
   "#P comment" and "#P user com" lines, the clue window from attributes. */
#include <stddef.h>

#include "core/kernel/kernel.h"
#include "jpatcherlib/patcher/patcher.h"
#include "textbox.h"

typedef struct {
    t_jbox c_box;
    t_jrgba c_bgcolor;   /* the body colour */
} t_comment;

/* A text field holding the text itself (no box text), no frame, the body
   filled when its colour is not clear. */
#define COMMENT_FLAGS (BOXFLAG_NOFRAME | BOXFLAG_TEXTFIELD | BOXFLAG_DRAWBODY | BOXFLAG_FIXWIDTH)

static t_class *s_comment_class;

static void comment_getdrawparams(t_comment *x, t_object *view, t_jboxdrawparams *params)
{
    (void)view;
    params->d_cornersize = 0;
    params->d_borderthickness = 0;
    params->d_boxfillcolor = x->c_bgcolor;
}

static void *comment_new(t_symbol *s, long argc, t_atom *argv)
{
    t_comment *x = (t_comment *)object_alloc(s_comment_class);
    (void)s;
    if (!x)
        return NULL;
    x->c_bgcolor.red = x->c_bgcolor.green = x->c_bgcolor.blue = 1;
    x->c_bgcolor.alpha = 0;
    textbox_new(&x->c_box, COMMENT_FLAGS, argc, argv);
    x->c_box.b_heldobject = (t_object *)x;
    jbox_ready(&x->c_box);
    return x;
}

static void comment_free(t_comment *x)
{
    jbox_free(&x->c_box);
}

int main(void)
{
    t_class *c = class_new("comment", (method)comment_new, (method)comment_free, sizeof(t_comment), NULL,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, COMMENT_FLAGS);
    textbox_addbgcolor(c, (long)offsetof(t_comment, c_bgcolor), "1. 1. 1. 0.");
    class_addmethod(c, (method)comment_getdrawparams, "getdrawparams", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_comment_class = c;
    return 0;
}
