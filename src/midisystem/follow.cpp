// follow: a sequencer holding a score of notes that follows a performance
// through it, matching each played pitch against the next expected notes
// while tolerating wrong, missing and late ones, and reporting how many
// notes of the score have been passed. Playing sends the score's pitches.
// Registered by midiobjects_init.
#include <cstring>
#include <deque>

#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "midisystem/midiclasses_internal.h"
#include "midisystem/seq_runtime.h"

using namespace zun::seq;

namespace {

// A note passed over by a search: its score time and pitch.
struct Skipped {
    long time;
    short pitch;
};

// Bounds the history of skipped notes, both while a search runs and when older entries are joined
// to it.
constexpr size_t k_maxskipped = 16;

struct t_follow {
    // Stays the first member: follow_parse casts a t_seq back to t_follow, and the seq_ functions
    // registered directly for this class receive a t_follow as their t_seq.
    t_seq seq;                   // the sequencer it extends
    t_outlet *indexout;          // left: notes passed
    t_outlet *pitchout;          // right: pitches played
    short maxskip;
    long window;                 // ms of score time
    // Also the zero-based number of the note now expected: 0 while waiting for the first note, 1
    // once that has been passed.
    long index;                  // notes passed; -1 before following
    size_t cur;                  // the event of the current note
    double scoretime;            // delays summed up to the current note
    double lastmatch;
    bool following;
    // Newest first. Owned by the object: made in follow_new and deleted in follow_free.
    std::deque<Skipped> *skipped;
    long pending;                // playback parser: the pitch waiting for its velocity
    char pstate;                 // 0 none, 1 after a note-on status, 2 after a pitch
    bool octave;
};

t_class *s_follow_class;

std::vector<Event> &score(t_follow *x)
{
    return x->seq.s->events;
}

bool is_note(const Event &e)
{
    // A note-on with velocity 0 is a note-off in MIDI, so it does not count as a note of the
    // score.
    return (e.b[0] & 0xF0) == 0x90 && e.b[2] > 0;
}

bool at_end(t_follow *x)
{
    return x->cur >= score(x).size();
}

bool matches(t_follow *x, long note, long pitch)
{
    return note == pitch || (x->octave && (note == pitch + 12 || note == pitch - 12));
}

// Moves on to the next note; false at the end of the score.
bool step(t_follow *x)
{
    if (at_end(x))
        return false;
    std::vector<Event> &events = score(x);
    // The first step after a follow takes index from -1 to 0 and leaves cur alone, so that event 0
    // is examined too. Later steps must first leave the current note, or the loop below would stop
    // on it again.
    if (++x->index > 0)
        x->cur++;
    for (; x->cur < events.size(); x->cur++) {
        // Delays of events that are not notes are added as well; without them the score time would
        // lag behind. With delays 100, 20 (a note-off) and 80, the note at the third event stands
        // at 200.
        x->scoretime += events[x->cur].delay;
        if (is_note(events[x->cur]))
            break;
    }
    return true;
}

void follow_fwd(t_follow *x)
{
    if (!step(x))
        object_post(&x->seq.ob, "still end of score");
}

// Playback: note-on pitches of the played bytes, running status included.
void follow_parse(t_seq *seq, long b)
{
    auto *x = (t_follow *)seq;
    if (b & 0x80)
        x->pstate = (b & 0xF0) == 0x90 ? 1 : 0;
    else if (x->pstate == 1) {
        x->pending = b;
        x->pstate = 2;
    } else if (x->pstate == 2) {
        // Back to waiting for a pitch, not for a status, which is what makes running status work:
        // 0x90 60 64 62 64 sends 60 and then 62.
        x->pstate = 1;
        outlet_int(x->pitchout, x->pending);
    }
}

// A pitch skipped a moment ago is absorbed: true when it was.
bool absorb(t_follow *x, long pitch)
{
    std::deque<Skipped> &list = *x->skipped;
    // Age is measured in score time back from the last match, not in real time. With lastmatch
    // 1000 and a window of 150, entries at 850 or earlier are dropped.
    double oldest = x->lastmatch - x->window;
    for (auto it = list.begin(); it != list.end();)
        it = it->time <= oldest ? list.erase(it) : it + 1;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (matches(x, it->pitch, pitch)) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

// Looks ahead from the expected note for the played pitch. A pitch that belongs to a recently
// skipped note is used up first, so a late note does not push the position forward. The search
// moves the object's own position, which is why the old one is saved and put back when nothing
// matches.
void follow_match(t_follow *x, long pitch)
{
    if (absorb(x, pitch))
        return;
    size_t cur = x->cur;
    long index = x->index;
    double time = x->scoretime;
    std::deque<Skipped> passed;
    long count = 0;
    bool limited = false;
    double limit = 0;
    bool found = false;
    while (!at_end(x) && !(limited && x->scoretime > limit)) {
        long note = score(x)[x->cur].b[1];
        if (matches(x, note, pitch)) {
            found = true;
            break;
        }
        // The first maxskip mismatches are free; the next one sets a time limit. With maxskip 2
        // and window 150, a third mismatch at 1000 still lets notes up to 1150 be tried.
        if (!limited && ++count > x->maxskip) {
            limited = true;
            limit = x->scoretime + x->window;
        }
        // Pushed to the front to keep newest first, so the pop below drops the oldest note.
        passed.push_front({(long)x->scoretime, (short)note});
        if (passed.size() > k_maxskipped)
            passed.pop_back();
        step(x);
    }
    if (!found) {
        // A wrong note leaves no trace: position, count and score time go back, and the notes
        // collected in passed are discarded.
        x->cur = cur;
        x->index = index;
        x->scoretime = time;
        return;
    }
    x->lastmatch = x->scoretime;
    // Earlier skips are older than those of this search, so they go behind them and are the ones
    // left out when the list is full.
    for (const Skipped &old : *x->skipped)
        if (passed.size() < k_maxskipped)
            passed.push_back(old);
    *x->skipped = std::move(passed);
    step(x);
    // Each count is reported, including those of skipped notes. If index was 4, one note was
    // skipped and the next matched, 5 and 6 go out.
    for (long n = index + 1; n <= x->index; n++)
        outlet_int(x->indexout, n);
}

void follow_int(t_follow *x, t_atom_long n)
{
    if (x->seq.s->recording) {
        // Recording stores the pitch as a note-on with a fixed velocity of 60; only the low seven
        // bits of the number are kept, so the data byte stays valid.
        uint8_t note[4] = {0x90, (uint8_t)(n & 0x7F), 60, 0};
        seq_store(&x->seq, note);
    } else if (x->following) {
        follow_match(x, n);
    }
}

void follow_float(t_follow *x, double f)
{
    follow_int(x, (t_atom_long)f);
}

void follow_follow(t_follow *x, t_atom_long n)
{
    // Calls seq_stop directly rather than follow_stop, since following is about to be turned on.
    seq_stop(&x->seq);
    x->skipped->clear();
    x->cur = 0;
    x->scoretime = x->lastmatch = 0;
    x->following = true;
    x->index = -1;
    follow_fwd(x);
    // One step has already found the first note, so n more leave n notes passed: "follow 3" waits
    // for the fourth note. Steps beyond the end each post a message and leave index as it is. For
    // an empty score index stays -1.
    for (long i = 0; i < n; i++)
        follow_fwd(x);
    outlet_int(x->indexout, x->index);
}

void follow_next(t_follow *x)
{
    x->skipped->clear();
    if (!x->following) {
        object_error(&x->seq.ob, "next: need to turn on follow");
        return;
    }
    if (at_end(x)) {
        object_post(&x->seq.ob, "end of score");
    } else {
        const Event &e = score(x)[x->cur];
        // Runs the note through the playback parser, which sends its pitch from the right outlet
        // before the new count leaves the left one.
        for (int i = 0; i < 3; i++)
            follow_parse(&x->seq, e.b[i]);
        follow_fwd(x);
    }
    x->lastmatch = 0;
    outlet_int(x->indexout, x->index);
}

// The sequencer's messages that leave following.
void follow_stop(t_follow *x)
{
    x->following = false;
    seq_stop(&x->seq);
}

void follow_start(t_follow *x, t_atom_long speed)
{
    x->following = false;
    seq_start(&x->seq, speed);
}

void follow_bang(t_follow *x)
{
    x->following = false;
    seq_bang(&x->seq);
}

void follow_record(t_follow *x)
{
    x->following = false;
    seq_record(&x->seq);
}

void follow_append(t_follow *x)
{
    x->following = false;
    seq_append(&x->seq);
}

void follow_assist(t_follow *, void *, long kind, long index, char *text)
{
    if (kind == ASSIST_INLET)
        strncpy_zero(text, " MIDI Pitch Input, Many Other Messages", 512);
    else
        strncpy_zero(text, index == 0 ? " Number of Note In Score" : " MIDI Pitch Output", 512);
}

bool is_integer(const t_atom *a)
{
    return a->a_type == ATOMTYPE_LONG;
}

void follow_args(t_follow *x, long argc, t_atom *argv)
{
    // The arguments are an optional -o, then file name, maxskip and window, in that order. One of
    // the wrong type is reported and passed over, so those after it keep their places and its
    // default stands.
    long i = 0;
    if (argc > 0 && argv[0].a_type == ATOMTYPE_SYMBOL && argv[0].a_w.w_sym == gensym("-o")) {
        x->octave = true;
        i++;
    }
    if (i < argc) {
        if (argv[i].a_type != ATOMTYPE_SYMBOL)
            object_error(&x->seq.ob, "bad filename");
        else if (!seq_readnow(&x->seq, argv[i].a_w.w_sym))
            object_error(&x->seq.ob, "couldn't read %s", argv[i].a_w.w_sym->s_name);
        i++;
    }
    if (i < argc) {
        if (is_integer(argv + i))
            x->maxskip = (short)(argv[i].a_w.w_long < 0 ? 0 : argv[i].a_w.w_long);
        else
            object_error(&x->seq.ob, "third arg needs an integer");
        i++;
    }
    if (i < argc) {
        // Only the low 16 bits are kept, so the window lies between 0 and 65535.
        if (is_integer(argv + i))
            x->window = (uint16_t)argv[i].a_w.w_long;
        else
            object_error(&x->seq.ob, "fourth arg needs an integer");
    }
}

void *follow_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (t_follow *)object_alloc(s_follow_class);
    if (!x)
        return nullptr;
    // Outlets are created from right to left, so this order puts the count on the left.
    x->pitchout = intout(x);
    x->indexout = intout(x);
    seq_setup(&x->seq, gensym(""));
    x->seq.byteout = follow_parse;
    x->skipped = new std::deque<Skipped>();
    // The defaults have to be set before follow_args, which overwrites just those that were given.
    x->maxskip = 2;
    x->window = 150;
    x->index = -1;
    follow_args(x, argc, argv);
    return x;
}

void follow_free(t_follow *x)
{
    seq_release(&x->seq);
    delete x->skipped;
    x->skipped = nullptr;
}

} // namespace

void follow_classes_init()
{
    t_class *c = class_new("follow", (method)follow_new, (method)follow_free, sizeof(t_follow), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)follow_int, "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)follow_float, "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)follow_follow, "follow", ATOMTYPE_DEFLONG, 0);
    class_addmethod(c, (method)follow_next, "next", 0);
    class_addmethod(c, (method)follow_record, "record", 0);
    class_addmethod(c, (method)follow_append, "append", 0);
    class_addmethod(c, (method)follow_stop, "stop", 0);
    class_addmethod(c, (method)follow_bang, "bang", 0);
    class_addmethod(c, (method)follow_start, "start", ATOMTYPE_DEFLONG, 0);
    // These go straight to the sequencer and, unlike the follow_ wrappers above, do not clear the
    // following flag.
    class_addmethod(c, (method)seq_delay, "delay", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)seq_read, "read", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, (method)seq_write, "write", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, (method)seq_dump, "dump", 0);
    class_addmethod(c, (method)seq_print, "print", 0);
    class_addmethod(c, (method)follow_assist, "assist", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_follow_class = c;
}
