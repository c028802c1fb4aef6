// Driver settings files ("midi@NAME.txt" in the preferences folder):
// replayed when a driver is added, written for every driver at quit. A file
// can reach only the MIDI system's port settings and the driver itself.
#include <cstring>
#include <string>

#include "core/kernel/base/post.h"
#include "core/files/paths/path.h"
#include "core/files/io/textpreferences.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "midisystem/sysmidi_internal.h"

using namespace zun::midi;

namespace {

// The target of "#MD" lines; null except while prefs_read is replaying a file.
t_mididriver *s_replaying = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

std::string file_name(t_mididriver *d)
{
    return std::string("midi@") + d->d_name->s_name + ".txt";
}

// The messages of the system object a settings line may send.
bool system_line_allowed(t_symbol *s)
{
    static const char *const allowed[] = {"driverselect", "createport", "portabbrev", "portoffset", "portenable",
                                          "abbrev",       "offset",     "enable",     "outenable"};
    // gensym gives one symbol per string, so comparing pointers compares names, letter case
    // included.
    for (const char *name : allowed)
        if (s == sym(name))
            return true;
    return false;
}

// Returns true when from is at the end of the line, so a message without arguments passes.
bool plain_atoms(const std::vector<t_atom> &line, size_t from)
{
    for (size_t i = from; i < line.size(); i++) {
        short t = atom_gettype(&line[i]);
        if (t != ATOMTYPE_LONG && t != ATOMTYPE_FLOAT && t != ATOMTYPE_SYMBOL)
            return false;
    }
    return true;
}

// One line of a settings file: "zun midi MESSAGE ...", "#SM MESSAGE ..." or
// "#MD MESSAGE ..." (to the driver being replayed); anything else is refused.
void eval_line(const std::string &file, const std::vector<t_atom> &line)
{
    if (line.empty())
        return;
    // A line that does not start with a symbol leaves the target null, which matches neither
    // receiver below and is refused.
    t_symbol *to = atom_gettype(&line[0]) == ATOMTYPE_SYMBOL ? atom_getsym(&line[0]) : nullptr;
    size_t at = 1;
    if (to == sym("zun") && line.size() > 1 && atom_gettype(&line[1]) == ATOMTYPE_SYMBOL &&
        atom_getsym(&line[1]) == sym("midi")) {
        to = sym("#SM");
        at = 2;
    }
    // The length test must come first because line[at] is read next. "#SM" alone has size 1 and at
    // 1, so it is refused.
    if (line.size() <= at || atom_gettype(&line[at]) != ATOMTYPE_SYMBOL || !plain_atoms(line, at + 1)) {
        zun::error("%s: line ignored", file.c_str());
        return;
    }
    t_symbol *message = atom_getsym(&line[at]);
    auto *args = const_cast<t_atom *>(line.data()) + at + 1;
    // "#SM portoffset innum X 16" has size 5 and at 1: count is 3 and args starts at innum. "zun
    // midi driverselect" has at 2 and count 0.
    long count = long(line.size() - at - 1);
    if (to == sym("#SM") && system_line_allowed(message)) {
        typedmess(system()->object, message, count, args);
    } else if (to == sym("#MD") && s_replaying) {
        // Messages to the driver are not held to the list of names; its own methods decide what a
        // line can do.
        typedmess(&s_replaying->d_ob, message, count, args);
    } else {
        zun::error("%s: line ignored", file.c_str());
    }
}

// Replays a file of the preferences folder; false when it cannot be read.
bool replay(const std::string &file)
{
    short path = 0;
    char found[MAX_PATH_CHARS];
    if (preferences_path(nullptr, 0, &path) != 0 || path_topathname(path, file.c_str(), found) != 0)
        return false;
    t_binbuf *b = binbuf_new();
    if (!b)
        return false;
    bool ok = binbuf_read(b, file.c_str(), path, 0) == 0;
    if (ok) {
        long typepos = 0, valuepos = 0;
        t_atom a;
        std::vector<t_atom> line;
        while (binbuf_getatom(b, &typepos, &valuepos, &a) == 0) {
            // The semicolon ends a line and is not stored in it; the atoms gathered so far are run
            // before the next line is read, so later lines can rely on earlier ones.
            if (a.a_type == ATOMTYPE_SEMI) {
                eval_line(file, line);
                line.clear();
            } else {
                line.push_back(a);
            }
        }
        // Runs a last line that has no closing semicolon; after a normal ending the line is empty
        // and eval_line returns at once.
        eval_line(file, line);
    }
    object_free(b);
    return ok;
}

void add_port_lines(t_binbuf *b, t_mididriver *d, short isinput)
{
    t_symbol *direction = sym(isinput ? "innum" : "outnum");
    t_symbol *system = sym("#SM");
    for (t_midiportinfo *p : ports_copy(isinput)) {
        if (p->p_driver != d || !p->p_saved)
            continue;
        // A dynamic port exists only once requested, so its createport line must precede the lines
        // that set it by name.
        if (p->p_dynamic)
            textpreferences_addraw(b, "ssss", system, sym("createport"), direction, p->p_name);
        // A short passed through variable arguments arrives as an int, so each value paired with
        // an "l" is cast to long.
        textpreferences_addraw(b, "ssssl", system, sym("portabbrev"), direction, p->p_name, (long)p->p_abbrev);
        textpreferences_addraw(b, "ssssl", system, sym("portoffset"), direction, p->p_name, (long)p->p_offset);
        // Unlike the two lines above, this one carries no innum or outnum; the direction is the
        // last number, 0 for input and 1 for output.
        textpreferences_addraw(b, "sssll", system, sym("portenable"), p->p_name, (long)p->p_enabled,
                               (long)(isinput ? 0 : 1));
    }
}

} // namespace

namespace zun::midi {

// Null and empty are ruled out before the text is searched. "a.b" passes; "a/b" and "a..b" do not.
bool driver_name_safe(t_symbol *name)
{
    if (!name || !name->s_name[0])
        return false;
    const char *s = name->s_name;
    return !strchr(s, '/') && !strstr(s, "..");
}

t_mididriver *prefs_current_driver()
{
    return s_replaying;
}

void prefs_read(t_mididriver *d)
{
    if (!driver_name_safe(d->d_name)) {
        zun::error("sysmidi: driver name %s cannot name a settings file", d->d_name ? d->d_name->s_name : "");
        return;
    }
    // Kept so that a replay started from within another one gives "#MD" and s_replaying back to
    // the outer driver when it ends.
    t_mididriver *outer = s_replaying;
    s_replaying = d;
    sym("#MD")->s_thing = &d->d_ob;
    // The second file is tried only for the driver named exactly "hostmidi", and only when its own
    // file could not be read; bad lines inside a readable file do not lead here.
    if (!replay(file_name(d)) && d->d_name == sym("hostmidi"))
        replay("zunmidiprefs.txt");
    sym("#MD")->s_thing = outer ? &outer->d_ob : nullptr;
    s_replaying = outer;
}

void prefs_write(t_mididriver *d)
{
    if (!driver_name_safe(d->d_name))
        return;
    short path = 0;
    if (preferences_path(nullptr, 1, &path) != 0)
        return;
    t_binbuf *b = textpreferences_open();
    if (!b)
        return;
    // Replay runs lines in file order, so driverselect reaches the system object before any port
    // line does.
    textpreferences_addraw(b, "sss", sym("zun"), sym("midi"), sym("driverselect"));
    add_port_lines(b, d, 1);
    add_port_lines(b, d, 0);
    // The driver is asked only if it has a saveprefs method. It gets the buffer after the port
    // lines, so whatever it appends is replayed once the ports are set.
    if (zgetfn(&d->d_ob, sym("saveprefs")))
        object_method(d, sym("saveprefs"), sym("#MD"), b);
    if (textpreferences_close(b, file_name(d).c_str(), path) != 0)
        zun::error("sysmidi: %s: settings could not be written", file_name(d).c_str());
}

} // namespace zun::midi
