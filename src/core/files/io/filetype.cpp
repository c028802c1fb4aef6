// The file-type table: suffixes and their four-character types, the content
// sniffers that type a file from its first bytes, and the suffix helpers the
// locating functions, loaders and dialogs use. Registrations run on the main
// thread at start-up; look-ups are not locked.
#include "core/files/io/filetype.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "core/files/paths/fileref.h"
#include "core/files/paths/path_file.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "core/files/io/sysfile.h"

namespace {

// Decides a file's four-character type from two ordered lists, suffix entries and sniffers, which
// fileformat_init fills with the built-in ones and later registrations extend.
// fileformat_filetype_foldertest is the main path: it sorts out packages and folders, looks the
// suffix up, and reads the file's first bytes when the suffix is missing, unknown or shared by
// several types. Sniffing from a file and from memory share run_sniffers, with SniffSource hiding
// the difference. Order matters in both lists, since searches without a type list take the first
// match. The suffix helpers compare without regard to case.
struct FormatEntry {
    t_symbol *suffix;
    t_fourcc type;
    long nosub;
    t_symbol *desc;
    short ambiguous;
};

// At most one sniffer exists for a type. The pattern has length elements, where -1 accepts any
// byte.
struct Sniffer {
    t_fourcc type;
    long length;
    t_sniffer fn;
    std::vector<short> pattern;
};

// Size of the read buffer and so the upper limit of a sniffer's length; longer requests are cut to
// it.
constexpr long k_sniff_bytes = 256;
// Callers of fileformat_typetosuffix need arrays with this much room, as no count is passed in.
constexpr long k_max_suffixes = 64;
constexpr long k_max_ambiguous = 16;

bool s_ready = false;
std::vector<FormatEntry> s_fileformat_list;
std::vector<Sniffer> s_fileformat_sniffers;

void ensure_table()
{
    if (!s_ready)
        fileformat_init();
}

bool same_suffix(const char *a, const char *b)
{
    return strcasecmp(a, b) == 0;
}

// The earliest entry wins for a suffix with several types: ".pat" finds zunb, which is registered
// before TEXT.
const FormatEntry *first_entry(const char *suffix)
{
    for (auto &e : s_fileformat_list)
        if (same_suffix(e.suffix->s_name, suffix))
            return &e;
    return nullptr;
}

// A missing or empty list means no restriction, and entry_for_types inherits that rule.
bool type_listed(t_fourcc type, const t_fourcc *types, long count)
{
    if (!types || count <= 0)
        return true;
    return std::find(types, types + count, type) != types + count;
}

// The entry of the suffix registered with one of the types (any type when none are given).
const FormatEntry *entry_for_types(const char *suffix, const t_fourcc *types, long count)
{
    for (auto &e : s_fileformat_list)
        if (same_suffix(e.suffix->s_name, suffix) && type_listed(e.type, types, count))
            return &e;
    return nullptr;
}

// Text means that each byte handed over is printable or white space. With no bytes the loop does
// not run and the answer is 1.
long sniff_text(void *, const unsigned char *data, long, long count, long, const short *)
{
    for (long i = 0; i < count; i++)
        if (!std::isprint(data[i]) && !std::isspace(data[i]))
            return 0;
    return 1;
}

long sniff_binpatcher(void *, const unsigned char *data, long, long count, long, const short *)
{
    // Five bytes are compared below, one leading byte and four that follow, so shorter input is
    // refused first.
    if (count < 5)
        return 0;
    static const unsigned char tail[] = {0, 0, 0, 0x70};
    return (data[0] == 2 || data[0] == 3) && std::memcmp(data + 1, tail, 4) == 0;
}

long sniff_pattern(void *, const unsigned char *data, long, long count, long, const short *pattern)
{
    for (long i = 0; i < count; i++)
        if (pattern[i] != -1 && pattern[i] != data[i])
            return 0;
    return 1;
}

std::vector<short> pattern_of(const char *text, std::initializer_list<short> extra = {})
{
    std::vector<short> p;
    for (const char *c = text; *c; c++)
        p.push_back(*c == '?' ? -1 : (short)(unsigned char)*c);
    p.insert(p.end(), extra);
    return p;
}

void install_pattern(t_fourcc type, const std::vector<short> &p)
{
    fileformat_installsniffer(type, sniff_pattern, (long)p.size(), p.data());
}

// Bytes of a file or of memory, read as the sniffers need them.
struct SniffSource {
    t_filehandle fh = nullptr;
    // Null means the bytes come from memory: buf, nread and size are then set by the caller and no
    // file is opened.
    const char *name = nullptr;
    short path = 0;
    bool opened = false;
    // Stays set once opening or sizing the file fails, so that run_sniffers gives up instead of
    // trying the remaining sniffers.
    bool failed = false;
    unsigned char buf[k_sniff_bytes];
    long nread = 0;
    long size = 0;

    // Makes sure `need` bytes are in the buffer when the file has them.
    bool fill(long need)
    {
        need = std::min(need, k_sniff_bytes);
        if (!name)
            return true;
        // The file is opened on the first request only, and all sniffers of one run share the
        // handle and the buffer.
        if (!opened) {
            opened = true;
            if (path_opensysfile(name, path, &fh, READ_PERM) != 0 || sysfile_geteof(fh, &size) != 0) {
                failed = true;
                return false;
            }
        }
        if (failed)
            return false;
        if (nread < need && nread < size) {
            // Reads just the missing part and appends it, relying on the file position standing at
            // nread. After a sniffer of 16 bytes, one needing 12 reads nothing; one needing 40
            // reads 24 more, or fewer if the file ends sooner.
            long n = std::min(need, size) - nread;
            sysfile_read(fh, &n, buf + nread);
            nread += std::max(n, 0L);
        }
        return true;
    }
    ~SniffSource() { sysfile_close(fh); }
};

bool try_sniffer(SniffSource &src, const Sniffer &s)
{
    if (!src.fill(s.length))
        return false;
    // Limits the count to what was read and to the sniffer's own length, because the buffer may
    // hold more from an earlier sniffer than this one's pattern covers.
    long avail = std::min(src.nread, std::min(s.length, k_sniff_bytes));
    return s.fn(src.fh, src.buf, 0, avail, src.size, s.pattern.data()) != 0;
}

// Answers 1 with the type of the first sniffer that accepts, or 0 with *type untouched.
long run_sniffers(SniffSource &src, t_fourcc *type, const t_fourcc *types, long count)
{
    ensure_table();
    auto found = [&](const Sniffer &s) {
        if (type)
            *type = s.type;
        return 1L;
    };
    if (types && count > 0) {
        // With a type list the caller's order decides, not the order of installation, so the
        // preferred type should come first. Listed types without a sniffer are passed over.
        for (long i = 0; i < count; i++)
            for (auto &s : s_fileformat_sniffers)
                if (s.type == types[i]) {
                    if (try_sniffer(src, s))
                        return found(s);
                    if (src.failed)
                        return 0;
                }
        return 0;
    }
    // Without a list the sniffers run in the order they were installed, which puts TEXT first.
    for (auto &s : s_fileformat_sniffers) {
        if (try_sniffer(src, s))
            return found(s);
        if (src.failed)
            return 0;
    }
    return 0;
}

void lower(char *s)
{
    for (; *s; s++)
        *s = (char)std::tolower((unsigned char)*s);
}

}  // namespace

// ---- the table ----------------------------------------------------------------

ZUN_EXTERN void fileformat_init(void)
{
    if (s_ready)
        return;
    // Must be set before the table is filled: fileformat_add and fileformat_installsniffer call
    // back here while it is false, and would recurse without end.
    s_ready = true;
    struct Row {
        const char *suffix, *type;
        long nosub;
        const char *desc, *kind;
    };
    // Row order is meaningful. Where a suffix appears twice, the first row supplies its type when
    // the content is not looked at or does not settle it.
    static const Row rows[] = {
        {".txt", "TEXT", 0, nullptr, "textfile"},
        {".zno", "iLaX", 0, nullptr, "object"},
        {".app", "APPL", 0, "Application", "application"},
        {".pat", "zunb", 0, nullptr, "patcher"},
        {".znb", "zunb", 0, nullptr, "patcher"},
        {".pat", "TEXT", 0, nullptr, "patcher"},
        {".znf", "zn@c", 0, "Collective", "collective"},
        {".help", "zunb", 1, nullptr, "helpfile"},
        {".help", "TEXT", 1, nullptr, "helpfile"},
        {".zunpat", "JSON", 0, "Zun 5 patcher", "patcher"},
        {".zunhelp", "JSON", 1, "Zun 5 help file", "helpfile"},
        {".zunproto", "JSON", 0, "Zun 5 prototype", "prototype"},
    };
    for (const Row &r : rows)
        fileformat_add(gensym(r.suffix), gensym(r.type), r.nosub, r.desc ? gensym(r.desc) : nullptr,
                       gensym(r.kind));
    fileformat_installsniffer(FOURCC('T', 'E', 'X', 'T'), sniff_text, 16, nullptr);
    fileformat_installsniffer(FOURCC('z', 'u', 'n', 'b'), sniff_binpatcher, 16, nullptr);
    install_pattern(FOURCC('z', 'n', '@', 'c'), pattern_of("zn@c"));
    install_pattern(FOURCC('A', 'I', 'F', 'F'), pattern_of("FORM????AIF"));
    install_pattern(FOURCC('N', 'x', 'T', 'S'), pattern_of(".snd"));
    install_pattern(FOURCC('W', 'A', 'V', 'E'), pattern_of("RIFF????WAVE"));
    install_pattern(FOURCC('M', 'i', 'd', 'i'), pattern_of("MThd"));
    install_pattern(FOURCC('G', 'I', 'F', 'f'), pattern_of("GIF"));
    // A JPEG stream starts with the start-of-image marker and another marker.
    install_pattern(FOURCC('J', 'P', 'E', 'G'), pattern_of("", {0xFF, 0xD8, 0xFF, -1, -1, -1, -1, -1, -1, -1}));
    install_pattern(FOURCC('M', 'o', 'o', 'V'), pattern_of("????moov"));
}

ZUN_EXTERN void fileformat_symtofiletype(t_symbol *s, t_fourcc *type)
{
    if (!type)
        return;
    // Short names are padded with spaces and long ones cut: "abc" becomes 'abc ' and "patcher"
    // becomes 'patc'. A null symbol gives four spaces.
    char c[4] = {' ', ' ', ' ', ' '};
    const char *name = s ? s->s_name : "";
    for (int i = 0; i < 4 && name[i]; i++)
        c[i] = name[i];
    *type = FOURCC(c[0], c[1], c[2], c[3]);
}

// Writes five bytes, the terminating null included. The first character sits in the highest byte:
// for 'TEXT' the shifts 24, 16, 8 and 0 give T, E, X, T.
ZUN_EXTERN void fileformat_typetostring(t_fourcc type, char *text)
{
    if (!text)
        return;
    for (int i = 0; i < 4; i++)
        text[i] = (char)((type >> (24 - 8 * i)) & 0xFF);
    text[4] = 0;
}

ZUN_EXTERN t_symbol *fileformat_filetypetosym(t_fourcc type, t_symbol **s)
{
    char text[5];
    fileformat_typetostring(type, text);
    // Undoes the padding of fileformat_symtofiletype, so 'abc ' turns back into the symbol "abc".
    // filekind_getobj depends on this to rebuild the key under which the pair was registered.
    for (int i = 3; i >= 0 && text[i] == ' '; i--)
        text[i] = 0;
    t_symbol *sym = gensym(text);
    if (s)
        *s = sym;
    return sym;
}

ZUN_EXTERN void fileformat_add(t_symbol *suffix, t_symbol *type, long nosub, t_symbol *desc, t_symbol *kind)
{
    if (!suffix || !type)
        return;
    ensure_table();
    t_fourcc code;
    fileformat_symtofiletype(type, &code);
    t_symbol *description = desc ? desc : ps_nothing;
    auto same = std::find_if(s_fileformat_list.begin(), s_fileformat_list.end(), [&](const FormatEntry &e) {
        return e.type == code && same_suffix(e.suffix->s_name, suffix->s_name);
    });
    // Registering the same suffix and type again replaces just the description; the entry keeps
    // its place and its nosub value.
    if (same != s_fileformat_list.end())
        same->desc = description;
    else
        s_fileformat_list.push_back({suffix, code, nosub, description, 0});
    // Counts after the insertion and marks all entries of the suffix, older ones too: adding
    // ".help" as TEXT after ".help" as zunb gives 2, and both become ambiguous.
    long n = std::count_if(s_fileformat_list.begin(), s_fileformat_list.end(),
                           [&](const FormatEntry &e) { return same_suffix(e.suffix->s_name, suffix->s_name); });
    if (n >= 2)
        for (auto &e : s_fileformat_list)
            if (same_suffix(e.suffix->s_name, suffix->s_name))
                e.ambiguous = 1;
    if (kind && kind != ps_nothing)
        filekind_add(kind, suffix, type, desc);
}

// Atoms in order: suffix, type, nosub, description, kind. The first two are required symbols; a
// later one that is missing or of the wrong type counts as not given.
ZUN_EXTERN void fileformat_message(long ac, t_atom *av)
{
    if (ac < 2 || !av || av[0].a_type != ATOMTYPE_SYMBOL || av[1].a_type != ATOMTYPE_SYMBOL)
        return;
    long nosub = (ac > 2 && av[2].a_type == ATOMTYPE_LONG) ? av[2].a_w.w_long : 0;
    t_symbol *desc = (ac > 3 && av[3].a_type == ATOMTYPE_SYMBOL) ? av[3].a_w.w_sym : nullptr;
    t_symbol *kind = (ac > 4 && av[4].a_type == ATOMTYPE_SYMBOL) ? av[4].a_w.w_sym : nullptr;
    fileformat_add(av[0].a_w.w_sym, av[1].a_w.w_sym, nosub, desc, kind);
}

ZUN_EXTERN t_fourcc fileformat_suffixtotype(t_symbol *suffix)
{
    const FormatEntry *e = suffix ? first_entry(suffix->s_name) : nullptr;
    return e ? e->type : 0;
}

ZUN_EXTERN t_symbol *fileformat_suffixtodesc(t_symbol *suffix)
{
    const FormatEntry *e = suffix ? first_entry(suffix->s_name) : nullptr;
    return e ? e->desc : nullptr;
}

// Goes by the name alone. The result says whether there is a suffix, not whether it is known: an
// unregistered one gives 1 with type 0.
ZUN_EXTERN long fileformat_type(const char *name, t_fourcc *type)
{
    char suffix[MAX_FILENAME_CHARS];
    if (!s_ready || !name)
        return 0;
    fileformat_suffix(name, suffix);
    if (!suffix[0])
        return 0;
    lower(suffix);
    const FormatEntry *e = first_entry(suffix);
    if (type)
        *type = e ? e->type : 0;
    return 1;
}

// Unknown suffixes answer 0, the same as those registered with nosub set.
ZUN_EXTERN long fileformat_subok(t_symbol *suffix)
{
    const FormatEntry *e = suffix ? first_entry(suffix->s_name) : nullptr;
    return e && e->nosub == 0;
}

ZUN_EXTERN void fileformat_typetosuffix_description(t_fourcc type, t_symbol **suffixes, t_symbol **descs,
                                                    long *count)
{
    long n = 0;
    for (auto &e : s_fileformat_list) {
        // Entries come out in table order, and those beyond the limit are dropped without notice.
        // From the built-in rows, TEXT yields ".txt", ".pat", ".help".
        if (e.type != type || n >= k_max_suffixes)
            continue;
        if (suffixes)
            suffixes[n] = e.suffix;
        if (descs)
            descs[n] = e.desc;
        n++;
    }
    if (count)
        *count = n;
}

ZUN_EXTERN void fileformat_typetosuffix(t_fourcc type, t_symbol **suffixes, long *count)
{
    fileformat_typetosuffix_description(type, suffixes, nullptr, count);
}

// Unlike the other helpers, this one needs a type list: none or an empty one answers 0. The base
// buffer must hold the name up to its last dot and a null.
ZUN_EXTERN long fileformat_match(const char *name, const t_fourcc *types, long count, char *base, t_fourcc *type)
{
    if (!name || !types || count <= 0)
        return 0;
    const char *dot = std::strrchr(name, '.');
    // A name that is nothing but a suffix, such as ".pat", would leave an empty base and does not
    // match.
    if (!dot || dot == name)
        return 0;
    // Searches from the end, so the last listed type wins: "foo.pat" with the list TEXT, zunb
    // gives zunb and the base "foo".
    for (long i = count - 1; i >= 0; i--) {
        if (!entry_for_types(dot, &types[i], 1))
            continue;
        if (base) {
            std::memcpy(base, name, (size_t)(dot - name));
            base[dot - name] = 0;
        }
        if (type)
            *type = types[i];
        return 1;
    }
    return 0;
}

ZUN_EXTERN void fileformat_printlist(void)
{
    for (auto &e : s_fileformat_list) {
        char text[5];
        fileformat_typetostring(e.type, text);
        post("%s -> %s, nosub %ld, ambiguous %d", e.suffix->s_name, text, e.nosub, (int)e.ambiguous);
    }
}

// ---- suffixes of names ------------------------------------------------------------

ZUN_EXTERN void fileformat_suffix(const char *name, char *suffix)
{
    if (!suffix)
        return;
    const char *dot = name ? std::strrchr(name, '.') : nullptr;
    std::snprintf(suffix, MAX_FILENAME_CHARS, "%s", dot ? dot : "");
}

// Gives the last two suffixes together, "a.foo.xml" becoming ".foo.xml", or an empty text when the
// name has fewer than two dots.
ZUN_EXTERN void fileformat_suffix2(const char *name, char *suffix)
{
    if (!suffix)
        return;
    suffix[0] = 0;
    const char *last = name ? std::strrchr(name, '.') : nullptr;
    if (!last)
        return;
    for (const char *p = last - 1; p >= name; p--)
        if (*p == '.') {
            std::snprintf(suffix, MAX_FILENAME_CHARS, "%s", p);
            return;
        }
}

ZUN_EXTERN void fileformat_typesuffix(const char *name, char *suffix, const t_fourcc *types, long count)
{
    if (!suffix)
        return;
    fileformat_suffix(name, suffix);
    if (!suffix[0] || !entry_for_types(suffix, types, count)) {
        suffix[0] = 0;
        return;
    }
    // ".xml" alone says little, so a double suffix takes precedence. For "a.foo.xml" the answer is
    // ".foo.xml" if that is registered for the types, otherwise empty, even though ".xml" itself
    // is registered; "a.xml" still gives ".xml".
    if (!same_suffix(suffix, ".xml"))
        return;
    char twice[MAX_FILENAME_CHARS];
    fileformat_suffix2(name, twice);
    if (!twice[0])
        return;
    if (entry_for_types(twice, types, count))
        std::strcpy(suffix, twice);
    else
        suffix[0] = 0;
}

ZUN_EXTERN void fileformat_stripsuffixnosub(char *name, const t_fourcc *types, long count, long force)
{
    char suffix[MAX_FILENAME_CHARS];
    if (!name)
        return;
    fileformat_typesuffix(name, suffix, types, count);
    if (!suffix[0])
        return;
    const FormatEntry *e = entry_for_types(suffix, types, count);
    // Suffixes registered with nosub 1 stay on the name unless forced: with no type list
    // "foo.help" is kept, while "foo.pat" becomes "foo".
    if (e && e->nosub == 1 && !force)
        return;
    name[std::strlen(name) - std::strlen(suffix)] = 0;
}

ZUN_EXTERN void fileformat_stripsuffix(char *name, const t_fourcc *types, long count)
{
    fileformat_stripsuffixnosub(name, types, count, 0);
}

// Only the first name is stripped, so the order of arguments matters: "foo.pat" equals "foo" when
// zunb is listed, but "foo" does not equal "foo.pat".
ZUN_EXTERN long fileformat_strcmp(const char *a, const char *b, const t_fourcc *types, long count)
{
    long r = std::strcmp(a, b);
    if (r == 0 || !types || count <= 0)
        return r;
    std::string stripped(a);
    // Gives the stripping a writable buffer of at least the usual name size. It cuts by writing a
    // null inside, and the comparison below reads up to that null.
    stripped.resize(std::max(stripped.size() + 1, (size_t)MAX_FILENAME_CHARS));
    fileformat_stripsuffix(stripped.data(), types, count);
    return std::strcmp(stripped.c_str(), b);
}

ZUN_EXTERN long fileformat_suffixcouldmap(const char *name, t_fourcc type)
{
    char suffix[MAX_FILENAME_CHARS];
    fileformat_suffix(name, suffix);
    // A name without a suffix rules nothing out, so it could be of the type.
    if (!suffix[0])
        return 1;
    lower(suffix);
    return entry_for_types(suffix, &type, 1) != nullptr;
}

// ---- types of files -----------------------------------------------------------------

ZUN_EXTERN void fileformat_installsniffer(t_fourcc type, t_sniffer fn, long length, const short *pattern)
{
    if (!fn || length < 0)
        return;
    // The built-in sniffers go in first, because the first one installed for a type stays and
    // later ones are ignored.
    if (!s_ready)
        fileformat_init();
    for (auto &s : s_fileformat_sniffers)
        if (s.type == type)
            return;
    length = std::min(length, k_sniff_bytes);
    std::vector<short> p(pattern ? pattern : nullptr, pattern ? pattern + length : nullptr);
    // Fills in "any byte" elements so that the stored pattern has as many elements as the length
    // says. A given pattern is copied, so the caller's array need not outlive the call.
    if (!pattern)
        p.assign((size_t)length, -1);
    s_fileformat_sniffers.push_back({type, length, fn, std::move(p)});
}

ZUN_EXTERN void fileformat_definesniffer(long ac, t_atom *av)
{
    if (ac < 1 || !av || av[0].a_type != ATOMTYPE_SYMBOL)
        return;
    t_fourcc type;
    fileformat_symtofiletype(av[0].a_w.w_sym, &type);
    std::vector<short> p;
    // One atom stands for one byte: a symbol gives its first character, "*" any byte, a number its
    // own value. The atoms G, 73, * after the type give the pattern 71, 73, -1.
    for (long i = 1; i < ac; i++) {
        const t_atom &a = av[i];
        if (a.a_type == ATOMTYPE_SYMBOL)
            p.push_back(std::strcmp(a.a_w.w_sym->s_name, "*") == 0 ? -1
                                                                  : (short)(unsigned char)a.a_w.w_sym->s_name[0]);
        else if (a.a_type == ATOMTYPE_LONG)
            p.push_back((short)a.a_w.w_long);
        else
            p.push_back(-1);
    }
    install_pattern(type, p);
}

ZUN_EXTERN long fileformat_sniff(const char *name, short path, t_fourcc *type, const t_fourcc *types, long count)
{
    if (!name)
        return 0;
    SniffSource src;
    src.name = name;
    src.path = path;
    return run_sniffers(src, type, types, count);
}

ZUN_EXTERN long fileformat_sniffdata(const void *data, long len, t_fourcc *type, const t_fourcc *types, long count)
{
    if (!data && len > 0)
        return 0;
    SniffSource src;
    // The name stays null, so run_sniffers works on this copy. Only the first 256 bytes are kept,
    // while size still tells the sniffer the full length.
    src.nread = std::clamp(len, 0L, k_sniff_bytes);
    src.size = std::max(len, 0L);
    if (src.nread > 0)
        std::memcpy(src.buf, data, (size_t)src.nread);
    return run_sniffers(src, type, types, count);
}

namespace {

// A package's suffix and the type the suffix names.
void package_suffix(const char *name, char *suffix, t_fourcc *type)
{
    char ext[MAX_FILENAME_CHARS];
    fileformat_suffix(name, ext);
    if (suffix)
        std::strcpy(suffix, ext);
    if (type)
        *type = ext[0] ? fileformat_suffixtotype(gensym(ext)) : 0;
}

} // namespace

ZUN_EXTERN long fileformat_ispkg(const char *name, short path, char *suffix, t_fourcc *type)
{
    t_fileref fr{};
    if (!name || fileref_frompath(&fr, path, name) != 0 || !fileref_ispackage(&fr))
        return 0;
    package_suffix(name, suffix, type);
    return 1;
}

ZUN_EXTERN long fileformat_typeisfolder(t_fourcc type)
{
    // No document types of this application are packages on this platform.
    return type == FOURCC('A', 'P', 'P', 'L');
}

// The result 1 with type 0 means the item has a suffix that nobody registered. The caller's type
// list limits sniffing only while the suffix is missing or unknown; a registered suffix brings its
// own candidates.
ZUN_EXTERN long fileformat_filetype_foldertest(const char *name, short path, t_fourcc *type,
                                               const t_fourcc *types, long count, long sniff, long foldertest)
{
    if (!s_ready || !name)
        return 0;
    char suffix[MAX_FILENAME_CHARS];
    t_fourcc pkgtype = 0;
    // One look at the item says whether it is a package, a plain folder or
    // neither (fileformat_ispkg, then path_namesfolder).
    t_fileref fr{};
    bool seen = foldertest && fileref_frompath(&fr, path, name) == 0;
    if (seen && fileref_ispackage(&fr)) {
        package_suffix(name, suffix, &pkgtype);
        // A package is a folder on disk with no bytes of its own to read, so its suffix alone must
        // decide.
        sniff = 0;
    } else if (seen && (fr.flags & FILEREF_FOLDER)) {
        if (type)
            *type = FOURCC('f', 'o', 'l', 'd');
        return 1;
    } else {
        fileformat_suffix(name, suffix);
    }
    // Without a suffix the content is the only evidence left; when sniffing is off, the answer is
    // 0 and *type is untouched.
    if (!suffix[0])
        return sniff ? fileformat_sniff(name, path, type, types, count) : 0;
    lower(suffix);
    std::vector<t_fourcc> registered;
    for (auto &e : s_fileformat_list)
        if (same_suffix(e.suffix->s_name, suffix) && (long)registered.size() < k_max_ambiguous)
            registered.push_back(e.type);
    if (registered.empty()) {
        if (sniff)
            return fileformat_sniff(name, path, type, types, count);
        if (type)
            *type = pkgtype;
        return 1;
    }
    t_fourcc found = registered[0];
    // Sniffing settles suffixes shared by several types. For ".pat" the candidates are zunb and
    // TEXT: a file starting with the binary patcher bytes is zunb, a readable one TEXT, and one
    // matching neither keeps the first, zunb.
    if (sniff && registered.size() > 1) {
        t_fourcc sniffed = 0;
        if (fileformat_sniff(name, path, &sniffed, registered.data(), (long)registered.size()))
            found = sniffed;
    }
    if (type)
        *type = found;
    return 1;
}

ZUN_EXTERN long fileformat_filetype(const char *name, short path, t_fourcc *type, const t_fourcc *types,
                                    long count, long sniff)
{
    return fileformat_filetype_foldertest(name, path, type, types, count, sniff, 1) ? 1 : 0;
}
