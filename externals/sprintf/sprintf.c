/* The formatter "sprintf": an object made from one format symbol, which
   tells the atoms its placeholders take ("getargs": a long for an integer
   conversion, a float for a real one, a symbol for "%s") and writes the
   format with such atoms into a caller's buffer ("eval"). The parameter
   layer shows the Custom unit style through it. Only the conversions of
   the C library's printf family that read one value are taken, with their
   flags, a width and a precision of at most three digits each: anything
   else in the format (an asterisk, "%n", a length modifier) is written as
   it stands, so that no format can make the call read or write past what
   it is given. Built as the external bundle sprintf.zno against the API
   stub library only. */
#include <stdio.h>
#include <string.h>

#include "core/kernel/kernel.h"

typedef struct {
    t_object s_ob;
    t_symbol *s_format;
} t_sprintf;

static t_class *s_sprintf_class;

/* One conversion of the format: where it starts and ends, and what it takes. */
typedef struct {
    const char *start;
    size_t length;
    char kind;   /* 'l' a long, 'f' a float, 's' a symbol, 0 none */
} t_spec;

/* The conversion at p (which points at a '%'), or one of kind 0 when p does
   not start one that is taken. "%%" is kind 0 too, of length 2. */
static t_spec spec_at(const char *p)
{
    t_spec s = {p, 1, 0};
    const char *q = p + 1;
    int digits = 0;
    if (*q == '%') {
        s.length = 2;
        return s;
    }
    while (*q && strchr("-+ #0", *q))
        q++;
    while (*q >= '0' && *q <= '9' && digits++ < 3)
        q++;
    if (*q == '.') {
        q++;
        digits = 0;
        while (*q >= '0' && *q <= '9' && digits++ < 3)
            q++;
    }
    if (*q && strchr("diouxXc", *q))
        s.kind = 'l';
    else if (*q && strchr("fFeEgGaA", *q))
        s.kind = 'f';
    else if (*q == 's')
        s.kind = 's';
    if (s.kind)
        s.length = (size_t)(q - p) + 1;
    return s;
}

static void *sprintf_new(t_symbol *s, long ac, t_atom *av)
{
    t_sprintf *x;
    (void)s;
    if (ac < 1 || atom_gettype(av) != ATOMTYPE_SYMBOL)
        return NULL;
    x = (t_sprintf *)object_alloc(s_sprintf_class);
    if (x)
        x->s_format = atom_getsym(av);
    return x;
}

/* A new array (freed with sysmem_freeptr) of one placeholder atom for each
   conversion of the format. */
static t_err sprintf_getargs(t_sprintf *x, long *ac, t_atom **av)
{
    const char *p;
    long n = 0;
    if (!ac || !av)
        return -1;
    *ac = 0;
    *av = NULL;
    for (p = x->s_format->s_name; *p; p++) {
        if (*p != '%')
            continue;
        t_spec s = spec_at(p);
        n += s.kind != 0;
        p += s.length - 1;
    }
    if (!n)
        return 0;
    *av = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
    if (!*av)
        return -1;
    for (p = x->s_format->s_name; *p; p++) {
        if (*p != '%')
            continue;
        t_spec s = spec_at(p);
        if (s.kind == 'l')
            atom_setlong(*av + *ac, 0);
        else if (s.kind == 'f')
            atom_setfloat(*av + *ac, 0);
        else if (s.kind == 's')
            atom_setsym(*av + *ac, gensym(""));
        *ac += s.kind != 0;
        p += s.length - 1;
    }
    return 0;
}

static void append(char *buf, size_t size, size_t *used, const char *text, size_t length)
{
    if (*used + 1 >= size)
        return;
    if (length > size - 1 - *used)
        length = size - 1 - *used;
    memcpy(buf + *used, text, length);
    *used += length;
    buf[*used] = 0;
}

/* Writes the format with the atoms into buf, cut to size bytes (256 when
   the size is not given). */
static void sprintf_eval(t_sprintf *x, char *buf, long ac, t_atom *av, long size)
{
    char piece[512], conversion[16];
    size_t used = 0, room = size > 0 ? (size_t)size : 256;
    long next = 0;
    const char *p;
    if (!buf)
        return;
    buf[0] = 0;
    for (p = x->s_format->s_name; *p;) {
        const char *mark = strchr(p, '%');
        size_t plain = mark ? (size_t)(mark - p) : strlen(p);
        t_spec s;
        append(buf, room, &used, p, plain);
        if (!mark)
            break;
        s = spec_at(mark);
        p = mark + s.length;
        if (!s.kind) {
            append(buf, room, &used, "%", 1);
            continue;
        }
        memcpy(conversion, s.start, s.length);
        conversion[s.length] = 0;
        if (next >= ac) {
            piece[0] = 0;
        } else if (s.kind == 'l') {
            /* The conversion reads an int: the atom's long is one. */
            snprintf(piece, sizeof piece, conversion, (int)atom_getlong(av + next));
        } else if (s.kind == 'f') {
            snprintf(piece, sizeof piece, conversion, atom_getfloat(av + next));
        } else {
            snprintf(piece, sizeof piece, conversion, atom_getsym(av + next)->s_name);
        }
        next++;
        append(buf, room, &used, piece, strlen(piece));
    }
}

int main(void)
{
    t_class *c = class_new("sprintf", (method)sprintf_new, NULL, sizeof(t_sprintf), NULL, ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)sprintf_getargs, "getargs", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)sprintf_eval, "eval", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_sprintf_class = c;
    return 0;
}
