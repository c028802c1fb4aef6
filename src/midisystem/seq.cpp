// seq: records raw MIDI bytes with millisecond timing, plays them back at a
// speed or slaved to external ticks, reads and writes them as Standard MIDI
// Files and text files (seq_file.cpp holds the codecs), and shows a file's
// bytes in a text window. Registered by midiobjects_init; "int", "tick" and
// the clock run on the scheduler's thread, files on the main thread.
#include <cstring>
#include <memory>
#include <string>

#include "core/files/io/filedialog.h"
#include "core/files/io/filetype.h"
#include "core/files/io/sysfile.h"
#include "core/files/paths/path_file.h"
#include "core/files/search/locatefile.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "core/kernel/seams/window_seam.h"
#include "core/sched/clock.h"
#include "core/sched/defer.h"
#include "midisystem/midiclasses_internal.h"
#include "midisystem/seq_runtime.h"

namespace zun::seq {

// Keeps a sequence as a vector of events, each with a delay in milliseconds since the one before
// and up to four bytes. Recording gathers incoming bytes into events in seq_int. In playback,
// seq_fire sends the events that are due and sets the clock for the next, while in slaved mode
// seq_tick estimates the position and sets the clock too. Recording, playing and replacing the
// events all go through seq_stop first, which closes an open sysex. File commands are deferred,
// and then replace, save or display data through the helpers below.
t_class *s_seq_class;

// The order matters. Index 0 makes read_midi treat the data as bare, index 2 means text, and the
// dialogs and checks pass parts of this array by offset and count.
const t_fourcc k_types[3] = {FOURCC('n', '8', 'n', '9'), FOURCC('M', 'i', 'd', 'i'), FOURCC('T', 'E', 'X', 'T')};
// 64 MiB, the largest file read_bytes accepts.
constexpr long k_maxfile = 64L << 20;

double now()
{
    double t = 0;
    clock_getftime(&t);
    return t;
}

void alert(t_seq *x, const std::string &text)
{
    if (auto show = shell_seam().ouchstring)
        show(text.c_str());
    else
        object_error(&x->ob, "%s", text.c_str());
}

// ---- Recording.

void send_byte(t_seq *x, long b)
{
    // A byteout callback takes the byte in place of the outlet. seq_setup leaves it null.
    if (x->byteout)
        x->byteout(x, b);
    else
        outlet_int(x->data, b);
}


void seq_store(t_seq *x, const uint8_t *b)
{
    SeqState &s = *x->s;
    double t = now();
    long delay = (long)(t - s.lastrecorded);
    Event e;
    // An event holds only 16 bits of delay, so split_delay gets the whole delay and the event
    // list, and returns what this event keeps.
    e.delay = (uint16_t)split_delay(s.events, delay < 0 ? 0 : delay);
    std::memcpy(e.b, b, 4);
    s.events.push_back(e);
    s.lastrecorded = t;
}

// Packs a sysex into events of four bytes. F0 1 2 3 4 F7 becomes {F0 1 2 3} and {4 F7 0 0}. A new
// event begins at F0, when the last one is full, or when there is none.
void record_sysex(t_seq *x, uint8_t b)
{
    SeqState &s = *x->s;
    if (b == 0xF0 || s.sysexfill == 4 || s.events.empty()) {
        uint8_t first[4] = {b, 0, 0, 0};
        seq_store(x, first);
        s.sysexfill = 1;
    } else {
        s.events.back().b[s.sysexfill++] = b;
    }
    if (b == 0xF7) {
        s.sysex = false;
        // Marks the last event as full, so that no later byte is added to it.
        s.sysexfill = 4;
    }
}

void record_status(t_seq *x, uint8_t b)
{
    SeqState &s = *x->s;
    s.expected = message_length(b);
    // A length of 1 is normal, as it is just the status kept for running status. More means data
    // bytes were waiting for a message that never finished.
    if (s.msglen > 1)
        object_post(&x->ob, "truncated midi message");
    std::memset(s.msg, 0, 4);
    s.msg[0] = b;
    s.msglen = 1;
}

void seq_int(t_seq *x, t_atom_long n)
{
    SeqState &s = *x->s;
    auto b = (uint8_t)n;
    // 0xFE is active sensing, which repeats all the time and carries no music.
    if (!s.recording || b == 0xFE)
        return;
    if (b == 0xF0)
        s.sysex = true;
    if (s.sysex) {
        // Data bytes, F0 and F7 belong to the sysex. Another status byte ends it: F7 is stored in
        // its place, and the byte then goes on below as an ordinary message.
        if (!(b & 0x80) || b == 0xF0 || b == 0xF7) {
            record_sysex(x, b);
            return;
        }
        object_post(&x->ob, "unterminated sysex");
        record_sysex(x, 0xF7);
    }
    if (b & 0x80)
        record_status(x, b);
    else if (s.msglen > 0 && s.msglen < 4)
        s.msg[s.msglen++] = b;
    // The status is put back after storing, so 0x90 60 100 62 0 is recorded as two complete
    // events, each with its own status byte.
    if (s.msglen > 0 && s.msglen == s.expected) {
        seq_store(x, s.msg);
        uint8_t status = s.msg[0];
        std::memset(s.msg, 0, 4);
        s.msg[0] = status;
        s.msglen = 1;
    }
}

void seq_float(t_seq *x, double f)
{
    seq_int(x, (t_atom_long)f);
}

// Closes an open sysex in both directions: the recording gets its F7, and so does the receiver of
// the playback.
void seq_stop(t_seq *x)
{
    SeqState &s = *x->s;
    if (s.sysex || s.sysexout) {
        object_post(&x->ob, "incomplete sysex");
        if (s.recording && s.sysex)
            record_sysex(x, 0xF7);
        if (s.playing && s.sysexout)
            send_byte(x, 0xF7);
        s.sysex = s.sysexout = false;
    }
    // Clearing "playing" is what ends playback. A clock already set still fires, but seq_fire then
    // returns at once.
    s.playing = s.recording = false;
}

void clear(t_seq *x)
{
    // Must come before the events are cleared, because it may add an F7 to them.
    seq_stop(x);
    x->s->events.clear();
    x->s->pos = 0;
}

void seq_record(t_seq *x)
{
    clear(x);
    SeqState &s = *x->s;
    s.recording = true;
    // Drops the old running status, so the recording has to begin with a status byte.
    s.msglen = 0;
    // The first event's delay counts from the record command.
    s.lastrecorded = now();
}

void seq_append(t_seq *x)
{
    seq_stop(x);
    SeqState &s = *x->s;
    s.recording = true;
    s.msglen = 0;
    // The first new event's delay counts from this command, not from the end of the old sequence.
    s.lastrecorded = now();
}

// ---- Playing.

void send_event(t_seq *x, const Event &e)
{
    SeqState &s = *x->s;
    // Inside a sysex the first byte is plain data, so the delay-only mark counts only outside one.
    if (e.b[0] == k_delayonly && !s.sysexout)
        return;
    if (s.sysexout || e.b[0] == 0xF0) {
        s.sysexout = true;
        // sysexout stays true across events until F7 is sent. The zeros behind F7 aren't sent: {4
        // F7 0 0} sends two bytes.
        for (int i = 0; i < 4 && s.sysexout; i++) {
            send_byte(x, e.b[i]);
            s.sysexout = e.b[i] != 0xF7;
        }
        return;
    }
    long n = message_length(e.b[0]);
    for (long i = 0; i < n && i < 4; i++)
        send_byte(x, e.b[i]);
}

long wait_of(const SeqState &s, long delay)
{
    // A factor of 1024 is normal speed, and 512 turns a delay of 500 into 250. The 64-bit product
    // can't overflow where long has 32 bits.
    return (long)((int64_t)delay * s.factor / 1024);
}

void seq_fire(t_seq *x)
{
    SeqState &s = *x->s;
    if (!s.playing)
        return;
    do {
        send_event(x, s.events[s.pos]);
        // Sending can lead back into this object, for example to seq_stop or clear, so this is
        // tested before the events are used again.
        if (!s.playing)
            return;
        s.pos++;
    } while (s.pos < s.events.size() && s.events[s.pos].delay == 0);
    if (s.pos >= s.events.size()) {
        // Cleared before the bang, so that a bang which leads back here can start the sequence
        // again.
        s.playing = false;
        if (x->done)
            outlet_bang(x->done);
        return;
    }
    long d = s.events[s.pos].delay;
    long w = wait_of(s, d);
    // position is the sequence time of the next event, which seq_tick compares with the time
    // counted from ticks.
    s.position += d;
    // In slaved mode nothing is scheduled at or beyond the horizon; a later tick does that.
    if (s.horizon != 0 && (s.horizon < 0 || now() + w >= s.horizon))
        return;
    clock_delay(x->clock, w);
}

void seq_start(t_seq *x, t_atom_long speed)
{
    seq_stop(x);
    SeqState &s = *x->s;
    s.pos = 0;
    if (s.events.empty())
        return;
    s.playing = true;
    // Speed 1024 gives factor 1024, and 2048 gives 512, so the waits are halved. Zero and negative
    // speeds give the normal factor.
    s.factor = speed > 0 ? 1048576 / speed : 1024;
    s.ticks = 0;
    s.position = s.events[0].delay;
    // A negative speed selects slaved mode: no clock is set here, and playback waits for ticks.
    // Zero means the clock runs freely.
    s.horizon = speed < 0 ? -1 : 0;
    if (s.horizon == 0)
        clock_delay(x->clock, wait_of(s, s.events[0].delay));
}

void seq_bang(t_seq *x)
{
    seq_start(x, 1024);
}

void seq_tick(t_seq *x)
{
    SeqState &s = *x->s;
    if (!s.playing || s.horizon == 0)
        return;
    double t = now();
    // The first tick only sets the time reference, since an interval needs two.
    if (s.ticks++ == 0) {
        s.lasttick = t;
        return;
    }
    long e = (long)(t - s.lasttick);
    s.lasttick = t;
    // The limits keep one very short or very long gap from upsetting the tempo, and keep the
    // division below from dividing by zero.
    e = e < 2 ? 2 : e > 1200 ? 1200 : e;
    s.factor = 21333 / e;
    long n = s.ticks - 1;
    // 48 ticks make 1000 ms of sequence time. After 60 intervals this is 1000 + 12 * 21333 / 1024
    // = 1249. Whole groups are counted apart so that rounding doesn't build up.
    long seqtime = (n / 48) * 1000 + ((n % 48) * 21333) / 1024;
    s.horizon = t + 40;
    long wait = (long)((int64_t)(s.position - seqtime) * s.factor / 1024);
    // Only an event due before the new horizon is scheduled, an overdue one at once. Later ones
    // are left to a following tick.
    if (wait < 40)
        clock_delay(x->clock, wait < 0 ? 0 : wait);
}

// Sets the wait before the first event, the one seq_start gives to the clock.
void seq_delay(t_seq *x, t_atom_long n)
{
    SeqState &s = *x->s;
    if (s.events.empty()) {
        object_warn(&x->ob, "empty");
        return;
    }
    if (n > 65534) {
        object_error(&x->ob, "delay limited to 65535");
        return;
    }
    s.events[0].delay = (uint16_t)(n < 0 ? 0 : n);
    if (s.events.size() > 1 && s.events[1].b[0] == 0)
        s.events[1].delay = 0;
}

void seq_hook(t_seq *x, double f)
{
    // Each delay is cut to whole milliseconds by itself: 5 times 0.5 gives 2.
    for (Event &e : x->s->events)
        e.delay = (uint16_t)(long)(e.delay * f);
}

void seq_print(t_seq *x)
{
    SeqState &s = *x->s;
    if (s.events.empty()) {
        object_post(&x->ob, "no sequence");
        return;
    }
    object_post(&x->ob, "midiseq:");
    // True while a sysex continues into the next event; such lines are marked with an arrow.
    bool open = false;
    for (size_t i = 0; i < s.events.size() && i < 16; i++) {
        const Event &e = s.events[i];
        std::string line;
        char word[32];
        if (e.b[0] == k_delayonly && !open) {
            snprintf(word, sizeof word, "(%ld)-> ", (long)e.delay);
            line = word;
        } else if (open || e.b[0] == 0xF0) {
            snprintf(word, sizeof word, open ? "(%ld)-> " : "(%ld) ", (long)e.delay);
            line = word;
            open = true;
            for (int k = 0; k < 4 && open; k++) {
                snprintf(word, sizeof word, "%d ", e.b[k]);
                line += word;
                // Stops at F7, so the unused bytes behind it aren't printed.
                open = e.b[k] != 0xF7;
            }
        } else if ((e.b[0] & 0xF0) == 0xC0 || (e.b[0] & 0xF0) == 0xD0) {
            snprintf(word, sizeof word, "(%ld) %d %d", (long)e.delay, e.b[0], e.b[1]);
            line = word;
        } else {
            snprintf(word, sizeof word, "(%ld) %d %d %d", (long)e.delay, e.b[0], e.b[1], e.b[2]);
            line = word;
        }
        object_post(&x->ob, "%s", line.c_str());
    }
    if (s.events.size() > 16)
        object_post(&x->ob, "...");
}

// ---- Files.

bool is_text_name(const char *name)
{
    size_t n = strlen(name);
    // Only all-lowercase and all-uppercase endings match, so "a.Txt" counts as a MIDI file.
    for (const char *ext : {".txt", ".text", ".TXT", ".TEXT"}) {
        size_t k = strlen(ext);
        if (n >= k && strcmp(name + n - k, ext) == 0)
            return true;
    }
    return false;
}

bool read_bytes(const char *name, short path, std::vector<uint8_t> &out)
{
    t_filehandle fh = nullptr;
    if (path_opensysfile(name, path, &fh, READ_PERM) != 0)
        return false;
    long size = 0;
    bool ok = sysfile_geteof(fh, &size) == 0 && size >= 0 && size <= k_maxfile;
    if (ok) {
        out.resize((size_t)size);
        long count = size;
        // sysfile_read changes count to what it really read, so a short read fails as well. An
        // empty file succeeds without a read.
        ok = size == 0 || (sysfile_read(fh, &count, out.data()) == 0 && count == size);
    }
    sysfile_close(fh);
    return ok;
}

void read_midifile(t_seq *x, const char *name, short path, bool bare)
{
    std::vector<uint8_t> bytes;
    if (!read_bytes(name, path, bytes)) {
        object_error(&x->ob, "%s: can't open", name);
        return;
    }
    std::vector<Event> events;
    MidiRead r = read_midi(bytes.data(), bytes.size(), bare, events);
    if (!r.error.empty()) {
        // A refused file leaves the sequence as it was.
        std::string text = std::string(name) + ": " + r.error;
        if (r.error == "bad midi file")
            object_error(&x->ob, "%s", text.c_str());
        if (r.alert)
            alert(x, text);
        return;
    }
    // Also stops playback, since seq_fire works on the events about to be replaced.
    clear(x);
    object_post(&x->ob, "reading: %s", name);
    x->s->events = std::move(events);
}

void read_textfile(t_seq *x, const char *name, short path)
{
    t_binbuf *b = binbuf_new();
    if (!b)
        return;
    if (binbuf_read(b, name, path, 0) != 0) {
        object_error(&x->ob, "%s: read failed", name);
        object_free(b);
        return;
    }
    std::vector<t_atom> atoms;
    long typepos = 0, valuepos = 0;
    t_atom a;
    while (binbuf_getatom(b, &typepos, &valuepos, &a) == 0)
        atoms.push_back(a);
    object_free(b);
    // The old sequence goes before the text is parsed, so a truncated text still replaces it,
    // unlike a refused MIDI file.
    clear(x);
    object_post(&x->ob, "reading %s", name);
    if (!read_text((long)atoms.size(), atoms.data(), x->s->events))
        alert(x, "bad MIDI file (truncated)");
}

void do_read(t_seq *x, t_symbol *s, long, t_atom *)
{
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    bool found = false;
    if (s && *s->s_name) {
        strncpy_zero(name, s->s_name, MAX_PATH_CHARS);
        found = locatefile_extended(name, &path, &type, k_types, 3) == 0;
    }
    // The dialog opens when no name was given, and also when the given name wasn't found.
    if (!found && open_dialog(name, &path, &type, k_types, 3) != 0)
        return;
    if (type == k_types[2])
        read_textfile(x, name, path);
    else
        read_midifile(x, name, path, type == k_types[0]);
}

void seq_read(t_seq *x, t_symbol *s)
{
    defer(x, (method)do_read, s, 0, nullptr);
}

// The whole file replaced at once: a failed write leaves the old one.
bool write_bytes(const char *name, short path, t_fourcc type, const std::vector<uint8_t> &bytes)
{
    return path_writefile(name, path, (const char *)bytes.data(), (long)bytes.size(), type) == 0;
}

void do_write(t_seq *x, t_symbol *s, long, t_atom *)
{
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    t_fourcc type = k_types[1];
    if (s && *s->s_name) {
        strncpy_zero(name, s->s_name, MAX_PATH_CHARS);
        // A name from a message carries no type, so its ending decides between text and MIDI.
        type = is_text_name(name) ? k_types[2] : k_types[1];
        // A name from a message replaces only a sequence file of its kind.
        bool text = type == k_types[2];
        if (!path_boxmaywrite(&x->ob, name, path, text ? k_types + 2 : k_types, text ? 1 : 2))
            return;
    } else {
        // The dialog suggests the creation argument, if there was one, and offers MIDI and text
        // but not the first type.
        strncpy_zero(name, x->file && *x->file->s_name ? x->file->s_name : "Untitled.mid", MAX_PATH_CHARS);
        if (saveasdialog_extended(name, &path, &type, k_types + 1, 2) != 0)
            return;
    }
    object_post(&x->ob, "writing: %s", name);
    if (type == k_types[2]) {
        std::vector<t_atom> atoms = write_text(x->s->events);
        t_binbuf *b = binbuf_new();
        if (!b)
            return;
        binbuf_insq(b, (long)atoms.size(), atoms.data(), 0, 0);
        if (binbuf_write(b, name, path, 0) != 0)
            object_error(&x->ob, "%s: can't create", name);
        object_free(b);
        return;
    }
    if (!write_bytes(name, path, type, write_midi(x->s->events)))
        object_error(&x->ob, "%s: can't create", name);
}

void seq_write(t_seq *x, t_symbol *s)
{
    defer(x, (method)do_write, s, 0, nullptr);
}

// A file's bytes as numbers, eight to a line.
std::string dump_text(const std::vector<uint8_t> &bytes)
{
    std::string text;
    // The longest entry is "255 ", five characters with the end mark.
    char word[8];
    for (size_t i = 0; i < bytes.size(); i++) {
        snprintf(word, sizeof word, "%d ", bytes[i]);
        text += word;
        if (i % 8 == 7)
            text += "\n";
    }
    return text;
}

void do_dump(t_seq *x, t_symbol *, long, t_atom *)
{
    char name[MAX_PATH_CHARS] = "";
    strncpy_zero(name, x->file ? x->file->s_name : "", MAX_PATH_CHARS);
    short path = 0;
    t_fourcc type = 0;
    // Only the two binary types are offered.
    if (open_dialog(name, &path, &type, k_types, 2) != 0)
        return;
    std::vector<uint8_t> bytes;
    if (!read_bytes(name, path, bytes)) {
        object_error(&x->ob, "%s: can't open", name);
        return;
    }
    auto open = window_seam().opentext;
    if (!open) {
        object_error(&x->ob, "dump: no text window to show %s in", name);
        return;
    }
    open(gensym(name), dump_text(bytes));
}

void seq_dump(t_seq *x)
{
    defer(x, (method)do_dump, nullptr, 0, nullptr);
}

void seq_assist(t_seq *, void *, long kind, long index, char *text)
{
    if (kind == ASSIST_INLET)
        strncpy_zero(text, " MIDI Data In, Many Other Messages", 512);
    else
        strncpy_zero(text, index == 0 ? " MIDI Data Out When Playing" : " bang When Sequence Done", 512);
}

// Reads at once, without defer or a dialog. True means the file was found, even if its contents
// were then refused.
bool seq_readnow(t_seq *x, t_symbol *file)
{
    char name[MAX_PATH_CHARS];
    short path = 0;
    t_fourcc type = 0;
    strncpy_zero(name, file->s_name, MAX_PATH_CHARS);
    if (locatefile_extended(name, &path, &type, k_types, 3) != 0)
        return false;
    if (type == k_types[2])
        read_textfile(x, name, path);
    else
        read_midifile(x, name, path, type == k_types[0]);
    return true;
}

// Sets up everything but the outlets, and seq_release undoes it. After this, file is never null,
// though its name may be empty.
void seq_setup(t_seq *x, t_symbol *file)
{
    x->s = new SeqState();
    x->clock = clock_new(x, (method)seq_fire);
    x->file = file ? file : gensym("");
    x->byteout = nullptr;
}

void seq_release(t_seq *x)
{
    // The clock goes first, because seq_fire uses the state deleted below.
    if (x->clock)
        clock_free(x->clock);
    x->clock = nullptr;
    delete x->s;
    x->s = nullptr;
}

void *seq_new(t_symbol *file)
{
    auto *x = (t_seq *)object_alloc(s_seq_class);
    if (!x)
        return nullptr;
    // The right outlet is made first, which leaves the data outlet on the left.
    x->done = bangout(x);
    x->data = intout(x);
    seq_setup(x, file);
    if (*x->file->s_name)
        seq_readnow(x, x->file);
    return x;
}

void seq_free(t_seq *x)
{
    seq_release(x);
}

} // namespace zun::seq

using namespace zun::seq;

void seq_classes_init()
{
    t_class *c = class_new("seq", (method)seq_new, (method)seq_free, sizeof(t_seq), nullptr, ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, (method)seq_int, "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)seq_float, "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)seq_record, "record", 0);
    class_addmethod(c, (method)seq_append, "append", 0);
    class_addmethod(c, (method)seq_stop, "stop", 0);
    class_addmethod(c, (method)seq_bang, "bang", 0);
    // "start" without a number arrives as 0, which seq_start takes as normal speed.
    class_addmethod(c, (method)seq_start, "start", ATOMTYPE_DEFLONG, 0);
    class_addmethod(c, (method)seq_tick, "tick", 0);
    class_addmethod(c, (method)seq_delay, "delay", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)seq_hook, "hook", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)seq_print, "print", 0);
    class_addmethod(c, (method)seq_read, "read", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, (method)seq_write, "write", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, (method)seq_dump, "dump", 0);
    class_addmethod(c, (method)seq_assist, "assist", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_seq_class = c;
}
