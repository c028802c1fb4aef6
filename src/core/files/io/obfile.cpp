// File objects: the "obfile" class with its attributes, opening a file by
// name (found on the search path, or created), and the messages that read
// and write bytes, characters, strings, lines and numbers. Plug-ins and
// scripting objects send it messages.
#include "core/files/io/obfile.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/files/paths/fileref.h"
#include "core/files/io/filetype.h"
#include "core/files/search/locatefile.h"
#include "core/files/paths/path.h"
#include "core/files/paths/path_file.h"
#include "core/files/paths/path_internal.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// obfile_makeclass runs under this flag, so the class is built and s_obfile_class written a single
// time, however many callers reach obfile_initclass. obfile_new goes through obfile_initclass
// before it reads the pointer.
std::once_flag s_once;
t_class *s_obfile_class = nullptr;

// The words the attributes are compared with. A given text has one symbol, so the code below
// compares pointers instead of strings.
struct Names {
    t_symbol *empty = gensym("");
    t_symbol *big = gensym("big");
    t_symbol *little = gensym("little");
    t_symbol *native = gensym("native");
    t_symbol *dos = gensym("dos");
    t_symbol *mac = gensym("mac");
    t_symbol *unix_ = gensym("unix");
    t_symbol *read = gensym("read");
    t_symbol *write = gensym("write");
    t_symbol *readwrite = gensym("readwrite");
};

const Names &names()
{
    // Built on the first call and not at program load, so gensym does not run during static
    // initialisation.
    static const Names n;
    return n;
}

// ---- type codes

uint32_t code_of(t_symbol *type)
{
    // A missing or empty type still yields a usable code, which obfile_open needs when it creates
    // a file.
    if (!type || !*type->s_name)
        return 0x54455854;   // 'TEXT'
    // Short names are padded with spaces and long ones cut after four characters: "abc" becomes
    // 0x61626320.
    char c[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; i < 4 && type->s_name[i]; i++)
        c[i] = type->s_name[i];
    // Each char passes through unsigned char first. A byte of 0x80 or more would otherwise be
    // sign-extended and set the bits of the characters before it.
    return (uint32_t)(unsigned char)c[0] << 24 | (uint32_t)(unsigned char)c[1] << 16 |
           (uint32_t)(unsigned char)c[2] << 8 | (uint32_t)(unsigned char)c[3];
}

t_symbol *symbol_of(uint32_t code)
{
    // Undoes the packing of code_of, highest byte first. The padding stays, so "abc" comes back as
    // "abc " with its trailing space.
    char c[5] = {(char)(code >> 24), (char)(code >> 16), (char)(code >> 8), (char)code, 0};
    return gensym(c);
}

// Finds the file on the search path among the given types (any type when
// there are none); a folder of that name does not count. 0 with the folder,
// the file's own name (leaf, MAX_FILENAME_CHARS) and its type, else -1.
short obfile_locate(const char *name, short *path, char *leaf, uint32_t *type, const uint32_t *types, long ntypes)
{
    // The search gets a private buffer because it is read back below as the file's own name; the
    // caller's string is not changed.
    char buf[MAX_PATH_CHARS];
    path_copyname(buf, name);
    short folder = 0;
    t_fourcc found = 0;
    // Capped before the cast, so a large long cannot wrap when it becomes a short.
    short count = short(std::min<long>(ntypes, 128));
    if (locatefile_extended(buf, &folder, &found, types, count) != 0 || found == FOURCC('f', 'o', 'l', 'd'))
        return -1;
    // The results are stored after a successful search only. On -1 the caller's path and type keep
    // their old values, and obfile_open counts on that when it goes on to create the file.
    path_copyname(leaf, buf);
    *path = folder;
    *type = found;
    return 0;
}

// ---- reading and writing

bool host_is_big()
{
    return __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
}

// Whether values must have their bytes reversed between file and memory.
bool swapped(const t_obfile *x)
{
    // "big" on a little-endian host and "little" on a big-endian host need the reversal; "native"
    // falls through to false.
    if (x->f_byteorder == names().big)
        return !host_is_big();
    if (x->f_byteorder == names().little)
        return host_is_big();
    return false;
}

// Bytes from the position to the end: no read asks for more.
long remaining(t_obfile *x)
{
    // If either query fails the answer is 0, which makes read_bytes return nothing. A position
    // beyond the end would give a negative difference, so it is raised to 0.
    long pos = 0, eof = 0;
    if (sysfile_getpos(x->f_file, &pos) != 0 || sysfile_geteof(x->f_file, &eof) != 0)
        return 0;
    return std::max(0L, eof - pos);
}

// The common path of the read messages. An empty vector stands for no open file, a count of zero
// or less, the end of the file and a read that delivered nothing; callers do not tell these apart.
std::vector<unsigned char> read_bytes(t_obfile *x, long count)
{
    std::vector<unsigned char> bytes;
    if (!x->f_file || count <= 0)
        return bytes;
    // The request is cut to what the file still has before memory is taken, so a huge count costs
    // no more than the rest of the file. Asking for 100 bytes with 30 left allocates 30.
    bytes.resize((size_t)std::min(count, remaining(x)));
    long n = (long)bytes.size();
    if (n > 0)
        sysfile_read(x->f_file, &n, bytes.data());
    // n comes back from the read as the number of bytes delivered, so a short read shortens the
    // vector and no filler zeros reach the caller.
    bytes.resize((size_t)std::max(0L, n));
    return bytes;
}

// The common path of the write messages. It returns the count that sysfile_write leaves in n, or 0
// without an open file or without data.
long write_bytes(t_obfile *x, const void *data, long count)
{
    if (!x->f_file || count <= 0)
        return 0;
    long n = count;
    sysfile_write(x->f_file, &n, data);
    return n;
}

void result_array(t_atom *rv, std::vector<t_atom> &atoms)
{
    // With nothing read, rv is left as the caller set it; no empty array object is made.
    if (rv && !atoms.empty())
        atom_setobj(rv, atomarray_new((long)atoms.size(), atoms.data()));
}

void result_long(t_atom *rv, long n)
{
    if (rv)
        atom_setlong(rv, (t_atom_long)n);
}

long count_arg(long ac, t_atom *av, long fallback)
{
    return ac > 0 && av ? atom_getlong(av) : fallback;
}

// Reversing twice gives the value back, so the same function serves reading and writing. With a
// swap, the int16 0x0102 becomes 0x0201. The bytes go through memcpy, which makes it valid for
// floats as well as integers.
template <typename T> T reorder(const t_obfile *x, T v)
{
    if (swapped(x)) {
        unsigned char b[sizeof(T)];
        memcpy(b, &v, sizeof(T));
        std::reverse(b, b + sizeof(T));
        memcpy(&v, b, sizeof(T));
    }
    return v;
}

// "readint16" ... "readfloat64": count values of type T; whole values only.
template <typename T> t_err read_numbers(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    long count = count_arg(ac, av, 0);
    // Guards the multiplication by sizeof(T) below, which could overflow a long for very large
    // counts.
    if (count <= 0 || count > LONG_MAX / (long)sizeof(T))
        return ERR_NONE;
    std::vector<unsigned char> bytes = read_bytes(x, count * (long)sizeof(T));
    // The division drops an incomplete last value: four int16 asked with 7 bytes left give three
    // atoms, and the odd byte is read but not returned.
    std::vector<t_atom> atoms(bytes.size() / sizeof(T));
    for (size_t i = 0; i < atoms.size(); i++) {
        T v;
        // Copied out instead of read through a cast pointer, so neither alignment nor aliasing
        // rules matter.
        memcpy(&v, bytes.data() + i * sizeof(T), sizeof(T));
        v = reorder(x, v);
        if constexpr (std::is_floating_point_v<T>)
            atom_setfloat(&atoms[i], (double)v);
        else
            atom_setlong(&atoms[i], (t_atom_long)v);
    }
    result_array(rv, atoms);
    return ERR_NONE;
}

// "writeint16" ... "writefloat64": each atom as a T.
template <typename T> t_err write_numbers(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    // The buffer is sized once for all atoms; a negative count is taken as none.
    std::vector<unsigned char> bytes(sizeof(T) * (size_t)std::max(0L, ac));
    for (long i = 0; i < ac; i++) {
        T v;
        // Integers are narrowed by the cast, not clamped: 70000 written as an int16 is stored as
        // 4464.
        if constexpr (std::is_floating_point_v<T>)
            v = (T)atom_getfloat(av + i);
        else
            v = (T)atom_getlong(av + i);
        v = reorder(x, v);
        memcpy(bytes.data() + (size_t)i * sizeof(T), &v, sizeof(T));
    }
    // The byte count is turned back into whole values, so the sender can compare the result with
    // the number of atoms it sent.
    result_long(rv, write_bytes(x, bytes.data(), (long)bytes.size()) / (long)sizeof(T));
    return ERR_NONE;
}

// ---- messages

t_err obfile_readbytes(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    // The fallback is 0, so the message without a count reads nothing and leaves rv alone.
    std::vector<unsigned char> bytes = read_bytes(x, count_arg(ac, av, 0));
    std::vector<t_atom> atoms(bytes.size());
    for (size_t i = 0; i < bytes.size(); i++)
        atom_setlong(&atoms[i], bytes[i]);
    result_array(rv, atoms);
    return ERR_NONE;
}

t_err obfile_writebytes(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    std::vector<unsigned char> bytes;
    // Only the low eight bits of each atom are kept: 300 is written as 44.
    for (long i = 0; i < ac; i++)
        bytes.push_back((unsigned char)atom_getlong(av + i));
    result_long(rv, write_bytes(x, bytes.data(), (long)bytes.size()));
    return ERR_NONE;
}

t_err obfile_readchars(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    std::vector<unsigned char> bytes = read_bytes(x, count_arg(ac, av, 0));
    std::vector<t_atom> atoms(bytes.size());
    for (size_t i = 0; i < bytes.size(); i++) {
        // Every byte becomes a symbol of its own, so a character encoded in several bytes arrives
        // as several symbols.
        char c[2] = {(char)bytes[i], 0};
        atom_setsym(&atoms[i], gensym(c));
    }
    result_array(rv, atoms);
    return ERR_NONE;
}

t_err obfile_writechars(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    std::vector<unsigned char> bytes;
    // One byte per atom: the first of the symbol's name. Further letters are ignored, unlike in
    // obfile_writestring, which writes a whole name.
    for (long i = 0; i < ac; i++)
        bytes.push_back((unsigned char)atom_getsym(av + i)->s_name[0]);
    result_long(rv, write_bytes(x, bytes.data(), (long)bytes.size()));
    return ERR_NONE;
}

t_err obfile_readstring(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    std::vector<unsigned char> bytes = read_bytes(x, count_arg(ac, av, 0));
    // The symbol is made from a C string and so ends at the first zero byte, although the position
    // has moved past all the bytes read.
    if (!bytes.empty() && rv)
        atom_setsym(rv, gensym(std::string(bytes.begin(), bytes.end()).c_str()));
    return ERR_NONE;
}

t_err obfile_writestring(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    // Without an argument the text is empty and the result is 0. The terminating zero is not
    // written.
    const char *text = ac > 0 ? atom_getsym(av)->s_name : "";
    result_long(rv, write_bytes(x, text, (long)strlen(text)));
    return ERR_NONE;
}

// One line without its end; the position moves to just after the end.
t_err obfile_readline(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    // Remembered because read_bytes runs past the end of the line; the position is later set
    // relative to this start.
    long start = 0;
    if (!x->f_file || sysfile_getpos(x->f_file, &start) != 0)
        return ERR_NONE;
    // The count limits how many bytes are searched for a line end. A longer line comes back in
    // pieces, since without an end in the window the position stays after the bytes read.
    std::vector<unsigned char> bytes = read_bytes(x, count_arg(ac, av, 512));
    // At the end of the file rv stays untouched, whereas an empty line sets it to an empty symbol.
    // That is how a caller can tell the two apart.
    if (bytes.empty())
        return ERR_NONE;
    auto end = std::find_if(bytes.begin(), bytes.end(), [](unsigned char c) { return c == '\n' || c == '\r'; });
    if (end != bytes.end()) {
        long taken = (long)(end - bytes.begin()) + 1;
        // A CR followed by LF counts as one end. For "ab\r\ncd" the end is at index 2, taken goes
        // from 3 to 4, and the next read starts at "cd".
        if (*end == '\r' && end + 1 != bytes.end() && end[1] == '\n')
            taken++;
        sysfile_setpos(x->f_file, SYSFILE_FROMSTART, start + taken);
    }
    if (rv)
        atom_setsym(rv, gensym(std::string(bytes.begin(), end).c_str()));
    return ERR_NONE;
}

t_err obfile_writeline(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    const char *text = ac > 0 ? atom_getsym(av)->s_name : "";
    // "unix" and "native" both end in "\n", as linebreak_set lets no other values through.
    const char *brk = x->f_linebreak == names().dos ? "\r\n" : x->f_linebreak == names().mac ? "\r" : "\n";
    long n = write_bytes(x, text, (long)strlen(text));
    write_bytes(x, brk, (long)strlen(brk));
    // The result counts the bytes of the text alone, without the line break.
    result_long(rv, n);
    return ERR_NONE;
}

// ---- attributes

t_err one_atom(long *ac, t_atom **av)
{
    // The getters below call this before they store their answer. Each answers with exactly one
    // atom, so the count is set to 1 here.
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_OUT_OF_MEM;
    *ac = 1;
    return ERR_NONE;
}

// A symbol attribute that only takes one of its values; anything else
// becomes the fallback.
template <t_symbol *t_obfile::*Field>
t_err choice_set(t_obfile *x, t_symbol *fallback, std::initializer_list<t_symbol *> allowed, long ac, t_atom *av)
{
    // Without an atom v is null, which is in none of the lists, so the fallback is stored. The
    // setters thus report success for any input, and the field holds one of its allowed symbols
    // afterwards.
    t_symbol *v = ac > 0 && av ? atom_getsym(av) : nullptr;
    x->*Field = std::find(allowed.begin(), allowed.end(), v) != allowed.end() ? v : fallback;
    return ERR_NONE;
}

t_err byteorder_set(t_obfile *x, t_attr *, long ac, t_atom *av)
{
    const Names &k = names();
    return choice_set<&t_obfile::f_byteorder>(x, k.native, {k.big, k.little, k.native}, ac, av);
}

t_err linebreak_set(t_obfile *x, t_attr *, long ac, t_atom *av)
{
    const Names &k = names();
    return choice_set<&t_obfile::f_linebreak>(x, k.native, {k.dos, k.mac, k.unix_, k.native}, ac, av);
}

t_err access_set(t_obfile *x, t_attr *, long ac, t_atom *av)
{
    // An unknown word becomes "read", the one access under which obfile_open never creates a file.
    const Names &k = names();
    return choice_set<&t_obfile::f_access>(x, k.read, {k.read, k.write, k.readwrite}, ac, av);
}

t_err foldername_get(t_obfile *x, t_attr *, long *ac, t_atom **av)
{
    if (one_atom(ac, av) != ERR_NONE)
        return ERR_OUT_OF_MEM;
    // Stays empty while no folder is known, that is, while f_path is 0.
    char name[MAX_PATH_CHARS] = "";
    if (x->f_path)
        path_topotentialname(x->f_path, "", name, 0);
    atom_setsym(*av, gensym(name));
    return ERR_NONE;
}

// Answers the file's position or size, -1 without an open file.
t_err answer_long(t_obfile *x, long (*read)(t_filehandle, long *), long *ac, t_atom **av)
{
    if (one_atom(ac, av) != ERR_NONE)
        return ERR_OUT_OF_MEM;
    // read is sysfile_getpos or sysfile_geteof, which share a signature. The value is set to -1
    // again on failure, in case the call wrote to it before failing.
    long v = -1;
    if (!x->f_file || read(x->f_file, &v) != 0)
        v = -1;
    atom_setlong(*av, (t_atom_long)v);
    return ERR_NONE;
}

t_err position_get(t_obfile *x, t_attr *, long *ac, t_atom **av)
{
    return answer_long(x, sysfile_getpos, ac, av);
}

t_err position_set(t_obfile *x, t_attr *, long ac, t_atom *av)
{
    // Without an open file the new position is dropped silently, and not kept for the next
    // opening.
    if (x->f_file && ac > 0)
        sysfile_setpos(x->f_file, SYSFILE_FROMSTART, atom_getlong(av));
    return ERR_NONE;
}

t_err eof_get(t_obfile *x, t_attr *, long *ac, t_atom **av)
{
    return answer_long(x, sysfile_geteof, ac, av);
}

t_err eof_set(t_obfile *x, t_attr *, long ac, t_atom *av)
{
    // Changes the size of the open file itself; without one the value is ignored.
    if (x->f_file && ac > 0)
        sysfile_seteof(x->f_file, atom_getlong(av));
    return ERR_NONE;
}

// Null for get or set leaves that direction to the attribute's standard access to the field at
// offset.
void add_attr(t_class *c, const char *name, const char *type, long flags, method get, method set, long offset)
{
    class_addattr(c, (t_object *)attr_offset_new(name, gensym(type), flags, get, set, offset));
}

void obfile_makeclass()
{
    t_class *c = class_new("obfile", (method)obfile_new, (method)obfile_free, sizeof(t_obfile), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, offsetof(t_obfile, f_obex));
    class_addmethod(c, (method)obfile_open, "open", 0);
    class_addmethod(c, (method)obfile_close, "close", 0);
    struct {
        const char *name;
        method fn;
    } const messages[] = {
        {"readbytes", (method)obfile_readbytes},     {"writebytes", (method)obfile_writebytes},
        {"readchars", (method)obfile_readchars},     {"writechars", (method)obfile_writechars},
        {"readstring", (method)obfile_readstring},   {"writestring", (method)obfile_writestring},
        {"readline", (method)obfile_readline},       {"writeline", (method)obfile_writeline},
        {"readint16", (method)read_numbers<int16_t>},  {"readint32", (method)read_numbers<int32_t>},
        {"writeint16", (method)write_numbers<int16_t>}, {"writeint32", (method)write_numbers<int32_t>},
        {"readfloat32", (method)read_numbers<float>},  {"readfloat64", (method)read_numbers<double>},
        {"writefloat32", (method)write_numbers<float>}, {"writefloat64", (method)write_numbers<double>},
    };
    // With this argument type the handlers get the symbol, the atoms and a result atom, which is
    // why they share the parameters (x, symbol, ac, av, rv).
    for (const auto &m : messages)
        class_addmethod(c, m.fn, m.name, ATOMTYPE_GIMMEBACK, 0);
    add_attr(c, "filename", "symbol", 0, nullptr, nullptr, offsetof(t_obfile, f_filename));
    add_attr(c, "foldername", "symbol", ATTRFLAG_NOSET, (method)foldername_get, nullptr, offsetof(t_obfile, f_path));
    class_addattr(c, (t_object *)attr_offset_array_new("typelist", gensym("symbol"), OBFILE_MAX_TYPES, 0, nullptr,
                                                       nullptr, offsetof(t_obfile, f_typecount),
                                                       offsetof(t_obfile, f_typelist)));
    add_attr(c, "filetype", "symbol", 0, nullptr, nullptr, offsetof(t_obfile, f_filetype));
    add_attr(c, "byteorder", "symbol", 0, nullptr, (method)byteorder_set, offsetof(t_obfile, f_byteorder));
    add_attr(c, "linebreak", "symbol", 0, nullptr, (method)linebreak_set, offsetof(t_obfile, f_linebreak));
    add_attr(c, "access", "symbol", 0, nullptr, (method)access_set, offsetof(t_obfile, f_access));
    add_attr(c, "isopen", "long", ATTRFLAG_NOSET, nullptr, nullptr, offsetof(t_obfile, f_isopen));
    // "position" and "eof" have no field of their own. Both accessors are given, so their values
    // come from the file and the offset of f_isopen is only a placeholder.
    add_attr(c, "position", "long", 0, (method)position_get, (method)position_set, offsetof(t_obfile, f_isopen));
    add_attr(c, "eof", "long", 0, (method)eof_get, (method)eof_set, offsetof(t_obfile, f_isopen));
    class_register(gensym("nobox"), c);
    // Set last, once the class is complete and registered.
    s_obfile_class = c;
}

} // namespace

void obfile_initclass(void)
{
    std::call_once(s_once, obfile_makeclass);
}

t_obfile *obfile_new(t_symbol *, long ac, t_atom *av)
{
    obfile_initclass();
    if (!s_obfile_class)
        return nullptr;
    // f_file, f_path and f_typecount are not set below although they are read, so this relies on
    // memory that was cleared at allocation.
    auto *x = (t_obfile *)object_alloc(s_obfile_class);
    if (!x)
        return nullptr;
    const Names &k = names();
    x->f_filename = ac > 0 ? atom_getsym(av) : k.empty;
    x->f_filetype = k.empty;
    x->f_byteorder = k.native;
    x->f_linebreak = k.native;
    x->f_access = k.read;
    // Goes through the attribute's setter, so an access given at creation is checked like one set
    // later.
    if (ac > 1)
        access_set(x, nullptr, 1, av + 1);
    // Types start at the third atom; those beyond OBFILE_MAX_TYPES are ignored, which keeps the
    // writes inside f_typelist.
    for (long i = 2; i < ac && x->f_typecount < OBFILE_MAX_TYPES; i++)
        x->f_typelist[x->f_typecount++] = atom_getsym(av + i);
    if (x->f_typecount > 0)
        x->f_filetype = x->f_typelist[0];
    // The result is not passed on: an object is returned even if the file did not open, and
    // "isopen" shows which it was.
    obfile_open(x);
    return x;
}

void obfile_free(t_obfile *x)
{
    obfile_close(x);
}

void obfile_close(t_obfile *x)
{
    // Closing twice, or closing an object that never opened a file, does nothing. The name, folder
    // and type are kept, so the file can be opened again.
    if (!x || !x->f_file)
        return;
    sysfile_close(x->f_file);
    x->f_file = nullptr;
    x->f_isopen = 0;
}

long obfile_open(t_obfile *x)
{
    if (!x)
        return -1;
    uint32_t type = code_of(x->f_filetype);
    short path = x->f_path;
    obfile_close(x);
    // Checked after the close, so opening with an empty name serves as a way to close.
    if (!x->f_filename || !*x->f_filename->s_name)
        return 0;
    std::vector<uint32_t> types;
    for (long i = 0; i < x->f_typecount; i++)
        types.push_back(code_of(x->f_typelist[i]));
    std::string name = x->f_filename->s_name;
    short err = 0;
    bool found = true;
    // A folder kept from an earlier opening skips the search, and the file is then treated as
    // found. Only folder 0 leads to the search path.
    if (path == 0) {
        uint32_t foundtype = 0;
        char leaf[MAX_FILENAME_CHARS];
        err = obfile_locate(name.c_str(), &path, leaf, &foundtype, types.data(), (long)types.size());
        found = err == 0;
        if (found) {
            // The type and name found replace the requested ones, and are stored in the attributes
            // if the opening succeeds.
            type = foundtype;
            name = leaf;
        }
    }
    const Names &k = names();
    if (x->f_access == k.read) {
        if (!found)
            return err;
        err = path_opensysfile(name.c_str(), path, &x->f_file, READ_PERM);
    } else if (found) {
        err = path_opensysfile(name.c_str(), path, &x->f_file, x->f_access == k.write ? WRITE_PERM : RW_PERM);
    } else {
        // Created where its folder part says, else in the default folder.
        size_t cut = name.find_last_of(":/\\");
        // The folder for names without a separator. With one, as in "sub/new.txt", the name is cut
        // after the slash: "sub/" is resolved to a folder and "new.txt" is created in it. If the
        // folder cannot be resolved, nothing is created.
        path = path_getdefault();
        if (cut != std::string::npos) {
            char leaf[MAX_FILENAME_CHARS];
            if (path_frompathname(name.substr(0, cut + 1).c_str(), &path, leaf) != 0)
                return -1;
            name = name.substr(cut + 1);
        }
        err = path_createsysfile(name.c_str(), path, type, &x->f_file);
    }
    if (err) {
        // After a failure the object is in its closed state, f_isopen being 0 since the close
        // above. The attributes keep the values requested, so another try starts from the same
        // input.
        x->f_file = nullptr;
        return err;
    }
    x->f_isopen = 1;
    x->f_filetype = symbol_of(type);
    x->f_filename = gensym(name.c_str());
    x->f_path = path;
    return 0;
}
