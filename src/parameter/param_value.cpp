// A parameter's value in its three forms (real for the box, linear for the
// host's automation, normalised from 0 to 1), clipping, steps and rounding,
// and the display text of each unit style, with the box's own override and
// the formatter of the Custom style. Any thread for the conversions; the
// display texts on the main thread.
#include "parameter/param_object_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "parameter/param_syms_internal.h"

namespace {

// Converts between the linear value, the real value and the 0 to 1 distance, and turns a linear
// value into text. Linear and real values share the bounds given by param_object_range, and curve
// bends one into the other by the exponent. For text, param_object_parameter_string_get chooses
// the buffer and lets the box's own method take over; otherwise
// param_object_parameter_valuetostring resolves the style, converts to real and calls that style's
// formatter. The object_ functions at the end start from a box and find its parameter first. Of
// the conversions, only param_object_parameter_do_lval_set stores its result in the parameter.
constexpr long k_text_size = 256;
const char *const k_note_names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Limits v to [lo, hi]: a value not above lo (NaN too) becomes lo, one not
// below hi becomes hi.
double limit(double v, double lo, double hi)
{
    // The tests are negated because a comparison with NaN is false; a plain v <= lo would let NaN
    // through.
    if (!(v > lo))
        return lo;
    if (!(v < hi))
        return hi;
    return v;
}

// A rounded value as a long; a NaN, or a value out of range, is clamped.
t_atom_long to_long(double v)
{
    // Converting a NaN or an out-of-range double to an integer is undefined in C++, so these cases
    // are settled before the cast.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return (t_atom_long)v;
}

// Normalises v within the range, raises it to power and scales it back, so both ends stay fixed
// for a positive power. With a range of 0 to 100 and power 2, 50 becomes 100 * 0.5^2 = 25; power
// 0.5 takes 25 back to 50. The early return for hi == lo also prevents a division by zero.
double curve(const t_param_object *x, double v, double power)
{
    double lo = 0, hi = 0;
    param_object_range(x, &lo, &hi);
    v = limit(v, lo, hi);
    if (x->p_exponent == 1.0 || hi == lo)
        return v;
    return lo + (hi - lo) * std::pow((v - lo) / (hi - lo), power);
}

// The style the text is made in: Custom shows as the type's own style, to
// which the units are added.
long resolved_style(const t_param_object *x)
{
    long s = (long)x->p_unitstyle;
    if (s == PARAM_UNIT_CUSTOM)
        s = PARAM_UNIT_NATIVE;
    // An enumeration shows its item text whatever unit style is set, so this test comes before the
    // styles are told apart.
    if (x->p_type == PARAM_TYPE_ENUM)
        return PARAM_UNIT_NATIVE;
    if (s == PARAM_UNIT_NATIVE && x->p_type == PARAM_TYPE_FLOAT)
        return PARAM_UNIT_FLOAT;
    if (s == PARAM_UNIT_NATIVE && x->p_type == PARAM_TYPE_INT)
        return PARAM_UNIT_INT;
    return s;
}

// Time and frequency: the number's size picks the precision and the unit.
void scaled(char *buf, long size, double v, const char *unit, const char *kilounit)
{
    // The kilo unit starts at 1000: 250 Hz gives "250 Hz", 1500 gives "1.50 kHz" and 12000 gives
    // "12.0 kHz".
    if (v < 10)
        snprintf_zero(buf, size, "%.2f %s", v, unit);
    else if (v < 100)
        snprintf_zero(buf, size, "%.1f %s", v, unit);
    else if (v < 1000)
        snprintf_zero(buf, size, "%.0f %s", v, unit);
    else if (v < 10000)
        snprintf_zero(buf, size, "%.2f %s", v * 0.001, kilounit);
    else
        snprintf_zero(buf, size, "%.1f %s", v * 0.001, kilounit);
}

// Values of -70 and below are shown as "-inf dB". One decimal is kept only within 10 dB of zero:
// -6.02 gives "-6.0 dB" and -12.4 gives "-12 dB".
void decibels(char *buf, long size, double v)
{
    if (std::fabs(v) < 10)
        snprintf_zero(buf, size, "%.1f dB", v);
    else if (std::fabs(v) < 70)
        snprintf_zero(buf, size, "%.0f dB", v);
    else if (v <= -70)
        snprintf_zero(buf, size, "-inf dB");
    else
        snprintf_zero(buf, size, "%.0f dB", v);
}

void percent(const t_param_object *x, char *buf, long size, double v)
{
    if (x->p_type == PARAM_TYPE_INT)
        snprintf_zero(buf, size, "%ld %%", (long)to_long(std::trunc(v)));
    else if (std::fabs(v) < 10)
        snprintf_zero(buf, size, "%.2f %%", v);
    else if (std::fabs(v) < 100)
        snprintf_zero(buf, size, "%.1f %%", v);
    else
        snprintf_zero(buf, size, "%.0f %%", v);
}

void pan(char *buf, long size, double v)
{
    // The distance from the centre is rounded first, so -0.3 already shows as "C", while -25 gives
    // "25L" and 25 gives "25R".
    long k = (long)to_long(std::trunc(std::fabs(v) + 0.5));
    if (k == 0)
        snprintf_zero(buf, size, "C");
    else if (v < 0)
        snprintf_zero(buf, size, "%ldL", k);
    else
        snprintf_zero(buf, size, "%ldR", (long)to_long(std::trunc(v + 0.5)));
}

void semitones(char *buf, long size, double v)
{
    if (v < 0)
        snprintf_zero(buf, size, "%ld st", (long)to_long(std::trunc(v - 0.5)));
    else if (v == 0)
        snprintf_zero(buf, size, "0 st");
    else
        snprintf_zero(buf, size, "+%ld st", (long)to_long(std::trunc(v + 0.5)));
}

void native(t_param_object *x, char *buf, long size, double v)
{
    if (x->p_type == PARAM_TYPE_ENUM) {
        // The value is rounded to an item index and checked against p_enumcount before p_enum is
        // read; an index outside the list gives an empty text.
        t_atom_long index = to_long(param_round(v));
        const char *item = index >= 0 && index < x->p_enumcount ? atom_getsym(x->p_enum + index)->s_name : "";
        strncpy_zero(buf, item, size);
        return;
    }
    // Reached by types that have no text form of their own, such as a blob in the native style.
    // buf is not written here, so it keeps what the caller put in it.
    object_error(x->p_owner, "error in native unit style resolution");
}

// The Custom style's formatter: a "sprintf" object made from the units
// fills the placeholders of its arguments with the value and the text so
// far. False when there is none or it has no placeholders.
bool formatted(t_param_object *x, char *buf, long size, double v)
{
    t_atom units;
    atom_setsym(&units, x->p_units);
    auto *formatter = (t_object *)object_new_typed(psym_box, psym_sprintf, 1, &units);
    if (!formatter)
        return false;
    long ac = 0;
    t_atom *av = nullptr;
    object_method(formatter, psym_getargs, &ac, &av);
    bool done = ac > 0 && av;
    if (done) {
        // The text so far is interned before the eval call, because eval writes its result into
        // the same buf.
        t_symbol *sofar = gensym(buf);
        for (long i = 0; i < ac; i++) {
            switch (atom_gettype(av + i)) {
            case ATOMTYPE_FLOAT: atom_setfloat(av + i, v); break;
            case ATOMTYPE_SYMBOL: atom_setsym(av + i, sofar); break;
            // Each placeholder takes the value in its own type: for 2.6, a float one gets 2.6, a
            // long one gets 3 and a symbol one gets the text already made.
            case ATOMTYPE_LONG: atom_setlong(av + i, to_long(param_round(v))); break;
            default: break;
            }
        }
        // The size goes with the buffer, so that no formatter writes past it.
        object_method(formatter, psym_eval, buf, (void *)(t_ptr_int)ac, av, (void *)(t_ptr_int)size);
    }
    // The argument array belongs to this function after getargs, so it is freed on both outcomes,
    // along with the temporary formatter.
    sysmem_freeptr(av);
    object_free(formatter);
    return done;
}

} // namespace

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
double param_round(double v)
{
    return std::trunc(v < 0 ? v - 0.5 : v + 0.5);
}

// An enumeration ignores the stored minimum and maximum and runs over its item indexes. With one
// item or none the range is 0 to 0, which is why the callers that divide by hi - lo test for an
// empty range.
void param_object_range(const t_param_object *x, double *lo, double *hi)
{
    if (x->p_type == PARAM_TYPE_ENUM) {
        *lo = 0;
        *hi = x->p_enumcount > 0 ? (double)(x->p_enumcount - 1) : 0;
    } else {
        *lo = x->p_mmin;
        *hi = x->p_mmax;
    }
}

double param_object_clip_and_step(const t_param_object *x, double v)
{
    // Blob and file types come after the enumeration in the type order; they have no numeric
    // range, so v passes unchanged.
    if (x->p_type > PARAM_TYPE_ENUM)
        return v;
    double lo = 0, hi = 0;
    param_object_range(x, &lo, &hi);
    v = limit(v, lo, hi);
    if (x->p_type == PARAM_TYPE_ENUM || x->p_steps <= 1)
        return v;
    // p_steps counts positions including both ends, so there is one interval fewer. With 0 to 100
    // and 5 steps an interval is 25, and 60 snaps to round(2.4) * 25 = 50.
    double step = (hi - lo) / (double)(x->p_steps - 1);
    // An empty range has no steps to snap to.
    if (step == 0)
        return v;
    return lo + step * param_round((v - lo) / step);
}

// Brings v to a value the parameter can hold, stores it as p_lval and returns it for the setter
// chain to write to the box. Blob and file types return v and leave p_lval alone.
double param_object_parameter_do_lval_set(t_param_object *x, double v)
{
    if (x->p_type == PARAM_TYPE_BLOB || x->p_type == PARAM_TYPE_FILE)
        return v;
    v = param_object_clip_and_step(x, v);
    // Rounding follows the stepping because a step may fall between whole numbers: an integer from
    // 0 to 10 with 4 steps snaps 4 to 3.33, which is then stored as 3.
    if (x->p_type == PARAM_TYPE_INT || x->p_type == PARAM_TYPE_ENUM)
        v = param_round(v);
    x->p_lval = v;
    return v;
}

double param_object_linear2real(const t_param_object *x, double v)
{
    return curve(x, v, x->p_exponent);
}

double param_object_real2linear(const t_param_object *x, double v)
{
    // The inverse of param_object_linear2real raises to the reciprocal exponent; an exponent of 0
    // has none, so 1 is used in its place.
    return curve(x, v, x->p_exponent != 0 ? 1.0 / x->p_exponent : 1.0);
}

// Clamps the distance to 0 to 1, places it in the linear range and bends it by the exponent. Types
// other than float are rounded last: on an integer range of 0 to 10 with exponent 1, 0.26 gives
// 2.6 and then 3.
double param_object_distance2real(const t_param_object *x, double d)
{
    double lo = 0, hi = 0;
    param_object_range(x, &lo, &hi);
    d = limit(d, 0, 1);
    double r = param_object_linear2real(x, d * (hi - lo) + lo);
    return x->p_type == PARAM_TYPE_FLOAT ? r : param_round(r);
}

// Undoes the exponent before normalising, so the result is a position on the linear scale: with 0
// to 100 and exponent 2, a real 25 is linear 50 and gives 0.5.
double param_object_real2distance(const t_param_object *x, double v)
{
    double lo = 0, hi = 0;
    param_object_range(x, &lo, &hi);
    if (hi == lo)
        return 0;
    double l = param_object_real2linear(x, limit(v, lo, hi));
    return (l - lo) / (hi - lo);
}

void param_object_parameter_note2num(long note, char *buf, long size)
{
    if (!buf || size <= 0)
        return;
    auto n = (int16_t)note;
    // The remainder of a negative number is negative in C++, so the magnitude keeps the index
    // inside k_note_names.
    int magnitude = n < 0 ? -(int)n : (int)n;
    strncpy_zero(buf, k_note_names[magnitude % 12], size);
    int q = n / 12;
    char octave[4];
    // Octaves start at -2 for note 0, and each is built as one digit. Note 60 has q = 5, and 5 +
    // '.' is the character '3', giving "C3"; q = 0 and q = 1 give "-2" and "-1".
    if (q < 2)
        snprintf_zero(octave, sizeof octave, "-%c", (char)('2' - q));
    else
        snprintf_zero(octave, sizeof octave, "%c", (char)(q + '.'));
    strncat_zero(buf, octave, size);
}

// Notes outside 0 to 127 show only "-" or "+". Any nonzero octave_shift raises the name by exactly
// one octave, whatever its size: 60 becomes "C4" instead of "C3".
void param_object_parameter_cnote2str(long note, char *buf, long size, long octave_shift)
{
    if (note < 0)
        strncpy_zero(buf, "-", size);
    else if (note >= 128)
        strncpy_zero(buf, "+", size);
    else
        param_object_parameter_note2num(octave_shift ? note + 12 : note, buf, size);
}

// Takes a linear value; the formatters receive the real one. Returns -1 without touching buf when
// an argument is unusable or the unit style is above the known ones.
long param_object_parameter_valuetostring(t_param_object *x, double v, char *buf, long size)
{
    if (!x || !buf || size <= 0 || x->p_unitstyle > PARAM_UNIT_NATIVE)
        return -1;
    long style = resolved_style(x);
    double r = param_object_linear2real(x, v);
    switch (style) {
    case PARAM_UNIT_INT: snprintf_zero(buf, size, "%ld", (long)to_long(param_round(r))); break;
    case PARAM_UNIT_FLOAT: snprintf_zero(buf, size, "%.2f", r); break;
    case PARAM_UNIT_TIME: scaled(buf, size, r, "ms", "s"); break;
    case PARAM_UNIT_HZ: scaled(buf, size, r, "Hz", "kHz"); break;
    case PARAM_UNIT_DB: decibels(buf, size, r); break;
    case PARAM_UNIT_PERCENT: percent(x, buf, size, r); break;
    case PARAM_UNIT_PAN: pan(buf, size, r); break;
    case PARAM_UNIT_SEMITONES: semitones(buf, size, r); break;
    case PARAM_UNIT_MIDINOTE: param_object_parameter_cnote2str((long)to_long(param_round(r)), buf, size, 0); break;
    default: native(x, buf, size, r); break;
    }
    // The Custom style works on the text already in buf. If formatted finds no placeholders to
    // fill, the units are appended: a float 2.5 with units "bar" gives "2.50 bar".
    if (x->p_unitstyle == PARAM_UNIT_CUSTOM && x->p_units != psym_empty && !formatted(x, buf, size, r)) {
        strncat_zero(buf, " ", size);
        strncat_zero(buf, x->p_units->s_name, size);
    }
    return 0;
}

// Without out, the text goes to the parameter's own p_text and lasts until the next such call
// overwrites it. With out, the caller owns the new block and must free it. Both buffers must hold
// k_text_size bytes, the size passed on to the writers.
const char *param_object_parameter_string_get(t_param_object *x, double v, char **out)
{
    if (!x || !x->p_owner)
        return "";
    char *buf = x->p_text;
    if (out) {
        // A new buffer starts empty: a style that writes nothing leaves no
        // stray bytes in it.
        buf = (char *)sysmem_newptrclear(k_text_size);
        if (!buf)
            return "";
        *out = buf;
    } else {
        buf[0] = 0;
    }
    // A box that has its own "valuetostring" replaces the built-in styles entirely, and it
    // receives the linear value.
    if (method own = zgetfn(x->p_owner, psym_valuetostring))
        ((void (*)(t_object *, double, char *, long))own)(x->p_owner, v, buf, k_text_size);
    else
        param_object_parameter_valuetostring(x, v, buf, k_text_size);
    return buf;
}

t_err object_parameter_string_get(t_object *box, double value, char **text)
{
    // Cleared first so that the caller sees null on each path that makes no text, including a
    // failed allocation, which still returns 0.
    if (text)
        *text = nullptr;
    if (!box || !object_attr_getchar(box, psym_parameter_enable))
        return -1;
    if (t_param_object *x = object_parameter_of(box))
        param_object_parameter_string_get(x, value, text);
    return 0;
}

t_err object_parameter_value_get(t_object *box, long kind, long form, double *value)
{
    if (!value)
        return 0;
    // A box without a parameter or without its "valueof" attribute reads as 0 in every form.
    t_param_object *x = object_parameter_of(box);
    if (!x || !x->p_valueof_attr) {
        *value = 0.0;
        return 0;
    }
    double v = 0;
    // The automation value is taken before modulation is applied; the modulated result is what
    // reaches the current value.
    if (kind == 1)
        v = x->p_automation_value;
    else if (kind == 2)
        return 0;
    else
        v = (float)object_attr_getfloat(x->p_valueof_attr, psym_parameter_lval);
    double lo = 0, hi = 0;
    param_object_range(x, &lo, &hi);
    // Normalising works on the linear value, so the exponent has no part in it: 5 in a range of
    // -10 to 10 gives 15 / 20 = 0.75. An empty range gives 0.
    if (form == 0)
        *value = hi != lo ? (v - lo) / (hi - lo) : 0;
    else if (form == 2)
        *value = param_object_linear2real(x, v);
    else
        *value = v;
    return 0;
}
