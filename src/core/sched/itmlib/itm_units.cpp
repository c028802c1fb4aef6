// Time units: conversions between ms, samples and ticks at a transport's
// tempo and sample rate, bars.beats.units under time signatures and from a
// transport's time-signature origin, the note-value names, and parsing and
// formatting of values. Used by time values, transports and plug-ins.
#include "core/sched/itmlib/itm_units.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/kernel/containers/quickmap.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/itmlib/itm.h"
#include "core/sched/itmlib/itm_internal.h"

namespace {

// Values move between two domains, milliseconds and ticks, with the units compared as unique
// symbols by pointer. Parsing picks a reading from the shape of the atoms, fills the domain that
// the flags or the unit ask for, and converts through the same functions that other code calls
// directly. Those conversions take a fresh copy of the transport's tempo, sample rate, signature
// and origin on each call. Bars and beats are computed by two plain signature functions, around
// which the transport versions add the origin. Formatting goes the other way and needs the caller
// to supply the value in the domain its unit reads.
struct Units {
    t_symbol *ms = gensym("ms");
    t_symbol *hms = gensym("hh:mm:ss");
    t_symbol *hz = gensym("hz");
    t_symbol *samples = gensym("samples");
    t_symbol *ticks = gensym("ticks");
    t_symbol *bbu_long = gensym("bars.beats.units");
    t_symbol *bbu = gensym("bbu");
    t_symbol *notes = gensym("notevalues");
};

const Units &units()
{
    // Built on the first call, so the symbols are made at first use and not while the program
    // loads.
    static const Units u;
    return u;
}

// What conversions read from a transport; the master's, or the defaults
// when there is no transport at all.
struct Meter {
    double tempo = 120;
    double sr = 44100;
    long num = 4;
    long den = 4;
    double originticks = 0;
    long originbar = 1;
    long originbeat = 1;
    double originunits = 0;
};

Meter meter_of(t_itm *x)
{
    // A null transport stands for the master; the defaults of Meter serve only when there is no
    // master either.
    if (!x)
        x = itm_getglobal();
    Meter m;
    if (!x)
        return m;
    m.tempo = itm_gettempo(x);
    m.sr = x->it_sr > 0 ? (double)x->it_sr : 44100.0;
    itm_gettimesignature(x, &m.num, &m.den);
    m.originticks = x->it_originticks;
    m.originbar = x->it_originbar;
    m.originbeat = x->it_originbeat;
    m.originunits = x->it_originunits;
    return m;
}

// A beat and a bar in ticks; signatures below 1 count as 1, so that no
// division by zero is ever made.
double beat_ticks(long den, double res)
{
    // At resolution 480 a denominator of 4 gives 480 ticks and 8 gives 240.
    return res * 4.0 / (double)(den < 1 ? 1 : den);
}

long numerator_of(long num)
{
    return num < 1 ? 1 : num;
}

// ---- parsing

struct Parse {
    // One parse: the atoms are read into ticks or ms, and the domain that isn't asked for may stay
    // 0. With neither result flag set, the unit decides which one is filled.
    t_itm *x;
    long flags;
    double ticks = 0;
    double ms = 0;
    t_symbol *unit = nullptr;
    long bbu[3] = {0, 0, 0};
    bool isbbu = false;

    bool tick_results() const { return flags & ITM_PARSE_TICKS; }
    bool ms_results() const { return flags & ITM_PARSE_MS; }

    void bars_beats_units(long bars, long beats, long u)
    {
        bbu[0] = bars;
        bbu[1] = beats;
        bbu[2] = u;
        isbbu = true;
        itm_barbeatunitstoticks(x, bars, beats, (double)u, &ticks, flags & ITM_PARSE_POSITION);
    }

    void list(long ac, const t_atom *av, t_symbol *u)
    {
        long n[4] = {0, 0, 0, 0};
        for (long i = 0; i < ac && i < 4; i++)
            n[i] = atom_getlong(av + i);
        // With a millisecond result or a fixed unit the numbers are a clock reading, not bars and
        // beats: 1 2 3 is 1 h 2 min 3 s, or 3723000 ms. A fourth number adds milliseconds, and two
        // numbers are minutes and seconds.
        if (ms_results() || (u && itm_isunitfixed(u))) {
            long h = 0, m = 0, s = 0, extra = 0;
            if (ac >= 3) {
                h = n[0], m = n[1], s = n[2], extra = ac >= 4 ? n[3] : 0;
            } else if (ac == 2) {
                m = n[0], s = n[1];
            } else {
                s = n[0];
            }
            ms = (double)h * 3600000.0 + (double)m * 60000.0 + (double)s * 1000.0 + (double)extra;
            unit = u ? u : units().hms;
            return;
        }
        // A short list is filled from the right, so 2 120 means 0 bars, 2 beats and 120 units, and
        // a lone number is units.
        if (ac >= 3)
            bars_beats_units(n[0], n[1], n[2]);
        else if (ac == 2)
            bars_beats_units(0, n[0], n[1]);
        else
            bars_beats_units(0, 0, n[0]);
        unit = u ? u : units().bbu_long;
    }

    // "h:m:s.fraction" with each field optional from the right; the
    // fraction is a decimal fraction of a second (".5" is 500 ms).
    static double clock_text_ms(const char *text)
    {
        // Fields fill from the left, so "1:30" is 1 hour 30 minutes, 5400000 ms, unlike a list of
        // two numbers, which is minutes and seconds. Parsing stops at the first field without
        // digits and keeps what was read.
        double fields[3] = {0, 0, 0};
        const char *p = text;
        for (int i = 0; i < 3; i++) {
            char *end = nullptr;
            long v = strtol(p, &end, 10);
            if (end == p)
                break;
            fields[i] = (double)v;
            p = end;
            if (i < 2 && *p == ':') {
                p++;
                continue;
            }
            // A fraction counts only after the third field: "0:0:1.5" gives 1500 ms. For negative
            // seconds it is subtracted, so that it moves the value further from zero.
            if (i == 2 && *p == '.' && p[1] >= '0' && p[1] <= '9') {
                double scale = 0.1, frac = 0;
                for (p++; *p >= '0' && *p <= '9'; p++, scale /= 10)
                    frac += (*p - '0') * scale;
                return fields[0] * 3600000.0 + fields[1] * 60000.0 + fields[2] * 1000.0 +
                       (fields[2] < 0 ? -frac : frac) * 1000.0;
            }
            break;
        }
        return fields[0] * 3600000.0 + fields[1] * 60000.0 + fields[2] * 1000.0;
    }

    void text(const char *s, t_symbol *u)
    {
        t_symbol *found;
        // The order of these tests decides the reading: an "n" anywhere means a note value, then a
        // colon means clock text, and then a dot means bars, beats and units.
        if (strchr(s, 'n')) {
            void *v = nullptr;
            t_quickmap *map = itm_notevalues();
            bool known = map && quickmap_lookup_key1(map, gensym(s), &v) == ERR_NONE;
            // The table is written for 480 ticks to the quarter note, so "4n" becomes 960 ticks at
            // resolution 960. A name that isn't in the table gives 0.
            ticks = known ? (double)(t_ptr_int)v * itm_getresolution() / 480.0 : 0;
            found = units().notes;
        } else if (strchr(s, ':')) {
            ms = clock_text_ms(s);
            found = units().hms;
        } else if (strchr(s, '.')) {
            // Missing fields are those on the right here: "2.3" is 2 bars, 3 beats and 0 units.
            // The number is stored before the stop test, so the last field needs no dot after it.
            long n[3] = {0, 0, 0};
            const char *p = s;
            for (int i = 0; i < 3; i++) {
                char *end = nullptr;
                n[i] = strtol(p, &end, 10);
                if (end == p || (i < 2 && *end != '.'))
                    break;
                p = end + 1;
            }
            bars_beats_units(n[0], n[1], n[2]);
            found = units().bbu;
        } else {
            found = units().bbu;
        }
        // Clock text has filled ms and the other forms have filled ticks, so a conversion is made
        // only when the wanted domain is the other one.
        bool clock_text = found == units().hms;
        if (ms_results()) {
            if (!clock_text)
                ms = itm_tickstoms(x, ticks);
            unit = clock_text ? found : units().ms;
        } else if (tick_results()) {
            if (clock_text)
                ticks = itm_mstoticks(x, ms);
            unit = clock_text ? units().ticks : found;
        } else if (u && itm_isunitfixed(u)) {
            if (!clock_text)
                ms = itm_tickstoms(x, ticks);
            unit = u;
        } else {
            if (clock_text)
                ticks = itm_mstoticks(x, ms);
            unit = u ? u : found;
        }
    }

    // A number followed by its unit.
    void number_with_unit(double v, t_symbol *u)
    {
        const Units &k = units();
        // Frequency becomes a period in ms: 2 hz is 500 ms, which is 480 ticks at tempo 120 and
        // resolution 480. Zero hz gives 0 instead of a division by zero.
        double period = v != 0 ? 1000.0 / v : 0;
        if (tick_results()) {
            if (u == k.ms || u == k.hz || u == k.samples) {
                double in_ms = u == k.ms ? v : u == k.hz ? period : itm_sampstoms(x, v);
                ticks = (u == k.hz && v == 0) ? 0 : itm_mstoticks(x, in_ms);
                unit = k.ticks;
            } else {
                // With tick results, a number carrying a musical unit is taken as ticks unchanged.
                ticks = v;
                unit = u;
            }
        } else if (ms_results()) {
            if (u == k.ms || u == k.hz || u == k.samples) {
                ms = u == k.ms ? v : u == k.hz ? period : itm_sampstoms(x, v);
                unit = u;
            } else {
                ms = u == k.ticks ? itm_tickstoms(x, v) : 0;
                unit = k.ms;
            }
        } else {
            // With no result flag nothing crosses domains: fixed units fill ms, ticks fill ticks,
            // and the unit is kept for the caller.
            if (u == k.ms || u == k.hz || u == k.samples)
                ms = u == k.ms ? v : u == k.hz ? period : itm_sampstoms(x, v);
            else if (u == k.ticks)
                ticks = v;
            unit = u;
        }
    }

    void atoms(long ac, const t_atom *av)
    {
        // A lone number has no unit of its own, so the flags choose: ticks when tick results are
        // wanted, otherwise ms.
        if (ac == 1) {
            if (atom_gettype(av) == ATOMTYPE_SYMBOL) {
                text(atom_getsym(av)->s_name, nullptr);
            } else if (tick_results()) {
                ticks = atom_getfloat(av);
                unit = units().ticks;
            } else {
                ms = atom_getfloat(av);
                unit = units().ms;
            }
            return;
        }
        t_symbol *u = atom_gettype(av + ac - 1) == ATOMTYPE_SYMBOL ? atom_getsym(av + ac - 1) : nullptr;
        // A last symbol counts as a unit only when it is a known one; otherwise the whole list is
        // read as plain numbers.
        if (!u || !itm_validunit(u)) {
            list(ac, av, nullptr);
        } else if (atom_gettype(av) == ATOMTYPE_SYMBOL) {
            text(atom_getsym(av)->s_name, u);
        } else if (ac == 2) {
            number_with_unit(atom_getfloat(av), u);
        } else {
            list(ac - 1, av, u);
        }
    }
};

// ---- formatting

void hms_atoms(double ms, std::vector<t_atom> &out)
{
    // Truncation toward zero leaves the sign on the remainders, so -1500 ms comes out as 0 0 -1
    // -500.
    double h = std::trunc(ms / 3600000.0);
    double rest = ms - h * 3600000.0;
    double m = std::trunc(rest / 60000.0);
    rest -= m * 60000.0;
    double s = std::trunc(rest / 1000.0);
    rest -= s * 1000.0;
    for (double v : {h, m, s, std::trunc(rest)}) {
        t_atom a;
        atom_setlong(&a, (t_atom_long)v);
        out.push_back(a);
    }
}

std::once_flag s_notes_once;
t_quickmap *s_notes = nullptr;

// The note values: a whole note's fraction, then n plain, nd dotted, nt
// triplet; ticks at resolution 480.
constexpr struct {
    const char *name;
    // Whole numbers, because the map stores them as pointers: the dotted 128th, 15 * 1.5 = 22.5,
    // is held as 22.
    long ticks;
} k_notevalues[] = {
    {"1nd", 2880}, {"1n", 1920},  {"2nd", 1440}, {"1nt", 1280}, {"2n", 960},   {"4nd", 720},
    {"2nt", 640},  {"4n", 480},   {"8nd", 360},  {"4nt", 320},  {"8n", 240},   {"16nd", 180},
    {"8nt", 160},  {"16n", 120},  {"32nd", 90},  {"16nt", 80},  {"32n", 60},   {"64nd", 45},
    {"32nt", 40},  {"64n", 30},   {"128nd", 22}, {"128n", 15},
};

} // namespace

// ---- note values

void itm_notevalues_make(void)
{
    // If the map can't be made, the once flag is still spent and the pointer stays null; both
    // users of the table therefore test for null.
    std::call_once(s_notes_once, [] {
        t_quickmap *map = quickmap_new();
        if (!map)
            return;
        for (const auto &n : k_notevalues)
            quickmap_add(map, gensym(n.name), (void *)(t_ptr_int)n.ticks);
        // Published only after the map is filled.
        s_notes = map;
    });
}

t_quickmap *itm_notevalues(void)
{
    return s_notes;
}

// ---- conversions

double itm_tickstoms(t_itm *x, double ticks)
{
    // At the transport's resolution, so that a value converts to the delay
    // its tick clock will have.
    return 60000.0 / meter_of(x).tempo * (ticks / itm_getresolution());
}

double itm_mstoticks(t_itm *x, double ms)
{
    // At tempo 120 and resolution 480, 500 ms is 1 beat, or 480 ticks.
    return meter_of(x).tempo / 60000.0 * ms * itm_getresolution();
}

double itm_sampstoms(t_itm *x, double samples)
{
    return samples / (meter_of(x).sr * 0.001);
}

double itm_mstosamps(t_itm *x, double ms)
{
    return meter_of(x).sr * ms * 0.001;
}

long itm_tickstosamps(t_itm *x, double ticks)
{
    if (ticks == 0)
        return 0;
    Meter m = meter_of(x);
    // The inner quotient is ticks per ms: 0.96 at tempo 120 and resolution 480, so 480 ticks last
    // 500 ms, or 22050 samples at 44100 Hz. The cast drops any fraction of a sample.
    return (long)(ticks / (m.tempo * itm_getresolution() / 60000.0) / 1000.0 * m.sr);
}

void itm_tickstobarbeatunits_timesig(double t, long num, long den, double res, long *bars, long *beats,
                                     double *u, long position)
{
    num = numerator_of(num);
    double beat = beat_ticks(den, res), bar = (double)num * beat;
    long b = (long)std::trunc(t / bar);
    long ibeat = (long)beat;
    // The units come from whole ticks, so a fraction of t is dropped here; itm_tickstobarbeatunits
    // adds it back. The test avoids a modulo by zero when a beat is shorter than one tick.
    long rem = ibeat > 0 ? (long)std::fabs(t) % ibeat : 0;
    long bt;
    double un;
    if (t >= 0) {
        bt = (long)std::trunc((t - (double)b * bar) / beat);
        un = (double)rem;
        // Positions count bars and beats from 1. In 4/4 at resolution 480, tick 2520 is 1 bar, 1
        // beat and 120 units as a length, but bar 2, beat 2, unit 120 as a position.
        if (position) {
            b++;
            bt++;
        }
    } else {
        // Before zero, beats are counted back from the end of the bar and units forward within the
        // beat. As a position in 4/4 at resolution 480, tick -120 is bar -1, beat 4, unit 360: 120
        // ticks before the end of the bar that precedes bar 1.
        long k = std::labs(b);
        double m = (double)num;
        if (position) {
            b--;
            m += 1;
        }
        bt = (long)std::trunc(m - (std::fabs(t) - (double)k * bar) / beat);
        un = rem == 0 ? 0 : beat - (double)rem;
    }
    if (bars)
        *bars = b;
    if (beats)
        *beats = bt;
    if (u)
        *u = un;
}

void itm_barbeatunitstoticks_timesig(long bars, long beats, double u, long num, long den, double res, double *ticks,
                                     long position)
{
    num = numerator_of(num);
    double beat = beat_ticks(den, res), bar = (double)num * beat;
    long k = -bars;
    // Undoes the counting from 1. Zero is left alone, so bar 0 or beat 0 in a position means the
    // same as 1. Bar -1 directly precedes bar 1, hence k is 0 whole bars for it.
    if (position) {
        if (beats != 0)
            beats--;
        if (bars > 0)
            bars--;
        k = -(bars + 1);
    }
    double t;
    if (bars >= 0) {
        t = (double)bars * bar + (double)beats * beat + u;
    } else {
        // The beats left to the end of the bar, never below 0. Position -1 4 360 in 4/4 has one
        // beat left, so the result is -480 + 360 = -120 ticks.
        long e = num - beats < 0 ? 0 : num - beats;
        t = -((double)k * bar + (double)e * beat) + u;
    }
    if (ticks)
        *ticks = t;
}

void itm_tickstobarbeatunits(t_itm *x, double ticks, long *bars, long *beats, double *u, long position)
{
    Meter m = meter_of(x);
    double res = itm_getresolution();
    // Lengths ignore the origin, and a position before it is counted from tick 0 under the current
    // signature.
    if (!position || ticks < m.originticks) {
        itm_tickstobarbeatunits_timesig(ticks, m.num, m.den, res, bars, beats, u, position);
        return;
    }
    // From the origin on, the distance is split as a length and the origin's bar, beat and units
    // are added. With an origin at tick 1920, bar 2, beat 1 in 3/4 at resolution 480, tick 3360 is
    // 1440 ticks on, which is bar 3, beat 1.
    double d = ticks - m.originticks, beat = beat_ticks(m.den, res);
    long b = 0, bt = 0;
    double un = 0;
    itm_tickstobarbeatunits_timesig(d, m.num, m.den, res, &b, &bt, &un, 0);
    un += (d - std::trunc(d)) + m.originunits;
    // An origin inside a beat can push the units past its end: 120 units plus an origin of 400
    // make 520, which becomes one more beat and 40 units. The beat must be carried before the bar
    // test below.
    if (un >= beat) {
        bt++;
        un -= beat;
    }
    bt += m.originbeat;
    if (bt > numerator_of(m.num)) {
        b++;
        bt -= numerator_of(m.num);
    }
    b += m.originbar;
    if (bars)
        *bars = b;
    if (beats)
        *beats = bt;
    if (u)
        *u = un;
}

void itm_barbeatunitstoticks(t_itm *x, long bars, long beats, double u, double *ticks, long position)
{
    Meter m = meter_of(x);
    double res = itm_getresolution();
    if (!position) {
        itm_barbeatunitstoticks_timesig(bars, beats, u, m.num, m.den, res, ticks, 0);
        return;
    }
    // The reverse of itm_tickstobarbeatunits: subtract the origin, then borrow. Unit 40 against an
    // origin unit of 400 gives -360, which becomes one beat less and 120 units. The units borrow
    // first, since that can make the beats negative in turn.
    long db = bars - m.originbar, dbt = beats - m.originbeat;
    double du = u - m.originunits;
    if (du < 0) {
        dbt--;
        du += beat_ticks(m.den, res);
    }
    if (dbt < 0) {
        dbt += numerator_of(m.num);
        db--;
    }
    // Stays negative when the bar lies before the origin, which sends the call on to the plain
    // position below.
    double d = -1;
    if (db >= 0)
        itm_barbeatunitstoticks_timesig(db, dbt, du, m.num, m.den, res, &d, 0);
    if (db >= 0 && d >= 0) {
        if (ticks)
            *ticks = d + m.originticks;
        return;
    }
    // Before the origin: a plain position.
    itm_barbeatunitstoticks_timesig(bars, beats, u, m.num, m.den, res, ticks, 1);
}

// ---- units

long itm_isunitfixed(t_symbol *unit)
{
    const Units &k = units();
    // These units don't depend on the tempo; a null unit is not fixed.
    return unit && (unit == k.ms || unit == k.hms || unit == k.hz || unit == k.samples);
}

long itm_validunit(t_symbol *unit)
{
    const Units &k = units();
    return itm_isunitfixed(unit) ||
           (unit && (unit == k.ticks || unit == k.bbu_long || unit == k.bbu || unit == k.notes));
}

// ---- parsing and formatting

long itm_parse(t_itm *x, long ac, const t_atom *av, long flags, double *ticks, double *ms, t_symbol **unit,
               long *bbu, long *isbbu)
{
    // Both results are cleared before the input test, so they read 0 after a failure, while unit,
    // bbu and isbbu are left untouched.
    if (ticks)
        *ticks = 0;
    if (ms)
        *ms = 0;
    if (ac <= 0 || !av)
        return -1;
    Parse p{x, flags};
    p.atoms(ac, av);
    // Only the converted results are clamped; the bars, beats and units are returned as they were
    // read.
    if (flags & ITM_PARSE_POSITIVE) {
        p.ticks = p.ticks < 0 ? 0 : p.ticks;
        p.ms = p.ms < 0 ? 0 : p.ms;
    }
    if (ticks)
        *ticks = p.ticks;
    if (ms)
        *ms = p.ms;
    if (unit)
        *unit = p.unit;
    if (bbu)
        for (int i = 0; i < 3; i++)
            bbu[i] = p.bbu[i];
    if (isbbu)
        *isbbu = p.isbbu;
    return 0;
}

long itm_format(t_itm *x, double ms, double ticks, long flags, t_symbol *unit, long *ac, t_atom **av)
{
    if (!ac || !av)
        return -1;
    // The unit decides which input counts: hh:mm:ss, ms, hz and samples read ms, and the others
    // read ticks. The other argument is ignored.
    const Units &k = units();
    std::vector<t_atom> out;
    t_atom a;
    if (unit == k.hms) {
        hms_atoms(ms, out);
    } else if (unit == k.bbu_long || unit == k.bbu) {
        long bars = 0, beats = 0;
        double u = 0;
        itm_tickstobarbeatunits(x, ticks, &bars, &beats, &u, flags & ITM_PARSE_POSITION);
        // Units are cut to a whole number, so a fraction of a tick is lost in this form.
        for (long v : {bars, beats, (long)std::trunc(u)}) {
            atom_setlong(&a, (t_atom_long)v);
            out.push_back(a);
        }
    } else if (unit == k.ms || unit == k.ticks || unit == k.hz) {
        atom_setfloat(&a, unit == k.ms ? ms : unit == k.ticks ? ticks : (ms != 0 ? 1000.0 / ms : 0));
        out.push_back(a);
    } else if (unit == k.notes) {
        // The table holds ticks at resolution 480.
        double at480 = ticks * 480.0 / itm_getresolution();
        void *name = nullptr;
        t_quickmap *map = itm_notevalues();
        // Only an exact match has a name: 960 ticks at resolution 960 scale to 480 and give 4n.
        // Any other length is answered with 0.
        if (at480 == std::trunc(at480) && map &&
            quickmap_lookup_key2(map, (void *)(t_ptr_int)at480, &name) == ERR_NONE && name)
            atom_setsym(&a, (t_symbol *)name);
        else
            atom_setfloat(&a, 0);
        out.push_back(a);
    } else if (unit == k.samples) {
        atom_setlong(&a, (t_atom_long)itm_mstosamps(x, ms));
        out.push_back(a);
    } else {
        *ac = 0;
        // An unknown unit returns no atoms: the count is 0 and the array pointer is not written.
        return -1;
    }
    // The trailing unit is what lets itm_parse recognise the unit when it reads the atoms back.
    if (!(flags & ITM_FORMAT_NOUNIT)) {
        atom_setsym(&a, unit);
        out.push_back(a);
    }
    return copyatoms((long)out.size(), out.data(), ac, av);
}
