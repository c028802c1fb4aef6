/* Making the boxes that show an editable text: from the box dictionary a
   patcher hands over, or from an old-format box line's arguments turned
   into one; their text fields set up for editing in place; their body
   colour. The message and comment classes call these. */
#include "textbox.h"

#include <stdint.h>

/* The number of an old-format argument as the 16-bit number it was saved as. */
static double old_word(long argc, t_atom *argv, long i)
{
    return i < argc ? (double)(int16_t)atom_getlong(argv + i) : 0;
}

/* The text of an old-format box line as "text": the line's escaped ";",
   "," and "$1" (symbols after the line was read) are separators and
   dollar arguments in the text again, as they were typed. */
static void append_oldtext(t_dictionary *d, long argc, t_atom *argv)
{
    t_atombuf *words = atombuf_new(argc, argv);
    char *text = NULL;
    long size = 0;
    if (!words)
        return;
    atombuf_set(words, 0, 0);
    if (atom_gettext(words->a_argc, words->a_argv, &size, &text, 0) == 0 && text)
        dictionary_appendstring(d, gensym("text"), text);
    if (text)
        sysmem_freeptr(text);
    atombuf_free(words);
}

/* A box dictionary from an old-format box line of the patcher: the
   patching rectangle (height 0: the text gives it), the font its font word
   names, the line count the file set for the box, and the text. Null when
   memory runs out. */
static t_dictionary *oldformat_dictionary(t_object *patcher, long argc, t_atom *argv)
{
    t_dictionary *d = dictionary_new();
    t_atom rect[4];
    if (!d)
        return NULL;
    /* The word an old "user com" line puts before a comment's arguments. */
    if (argc > 0 && atom_gettype(argv) == ATOMTYPE_SYMBOL && atom_getsym(argv) == gensym("twobytecomment")) {
        argc--;
        argv++;
    }
    atom_setfloat(rect, old_word(argc, argv, 0));
    atom_setfloat(rect + 1, old_word(argc, argv, 1));
    atom_setfloat(rect + 2, old_word(argc, argv, 2));
    atom_setfloat(rect + 3, 0);
    dictionary_appendatoms(d, gensym("patching_rect"), 4, rect);
    /* Without a font word the box takes the patcher's font. */
    if (argc > 3) {
        long font = (long)atom_getlong(argv + 3);
        double size = (double)(font & 0xffff);
        t_symbol *name = NULL;
        jpatcher_getboxfont((t_jpatcher *)patcher, (font >> 16) & 0xffff, &size, &name);
        if (name)
            dictionary_appendsym(d, gensym("fontname"), name);
        if (size > 0)
            dictionary_appendfloat(d, gensym("fontsize"), size);
    }
    if (patcher) {
        t_ptr_int lines = (t_ptr_int)object_method(patcher, gensym("getlinecount"));
        dictionary_appendlong(d, gensym("linecount"), (t_atom_long)lines);
    }
    if (argc > 4)
        append_oldtext(d, argc - 4, argv + 4);
    return d;
}

/* The text field, made now, edited in place in an unlocked view as an
   object box's is: not on a click, Return typed into the text, the width
   fitted to the text. */
static void editable_textfield(t_jbox *b)
{
    t_object *field = jbox_get_textfield(b);
    if (!field)
        return;
    object_attr_setlong(field, gensym("editwhenunlocked"), 1);
    object_attr_setlong(field, gensym("autofixwidth"), 1);
    object_attr_setlong(field, gensym("editonclick"), 0);
    object_attr_setlong(field, gensym("wantsreturn"), 1);
}

long textbox_new(t_jbox *b, long flags, long argc, t_atom *argv)
{
    t_object *patcher = argc > 0 ? (t_object *)atom_getobj(argv) : NULL;
    /* Only a patcher's old-format font and line count are read. */
    t_object *oldformat_patcher = patcher && ispatcher(patcher) ? patcher : NULL;
    t_dictionary *d = argc > 1 ? object_dictionaryarg(argc - 1, argv + 1) : NULL;
    t_dictionary *made = NULL;
    t_atom av[2];
    long result;
    if (!d && argc > 1) {
        made = d = oldformat_dictionary(oldformat_patcher, argc - 1, argv + 1);
        atom_setobj(av, patcher);
        atom_setobj(av + 1, made);
        argc = made ? 2 : 1;
        argv = av;
    }
    result = jbox_new(b, flags, argc, argv);
    if (d)
        attr_dictionary_process(b, d);
    if (made)
        object_free(made);
    editable_textfield(b);
    return result;
}

void textbox_addbgcolor(t_class *c, long offset, const char *defaultcolor)
{
    t_symbol *float64 = gensym("float64");
    class_addattr(c, (t_object *)attr_offset_array_new("bgcolor", float64, 4, 0, NULL, NULL, 0, offset));
    class_attr_addattr_parse(c, "bgcolor", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "bgcolor", "paint", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "bgcolor", "style", gensym("symbol"), 0, "rgba");
    class_attr_addattr_parse(c, "bgcolor", "label", gensym("symbol"), 0, "\"Background Color\"");
    class_attr_addattr_parse(c, "bgcolor", "category", gensym("symbol"), 0, "Color");
    class_attr_addattr_parse(c, "bgcolor", "default", float64, 0, defaultcolor);
}
