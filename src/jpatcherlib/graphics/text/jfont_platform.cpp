// The platform's fonts: the program's own fontconfig configuration (built in
// from jfont_aliases.conf), faces matched through it for names, weights and
// slants, the toolkit typefaces made from their files, the list of installed
// fonts with its filter of style variants, and the text engine's contexts.
// Fonts, layouts and the font list call it.
#include "jpatcherlib/graphics/text/jfont_internal.h"
#include "jpatcherlib/graphics/text/FileTypeface.h"
#include "jpatcherlib/graphics/graphics_library_runtime.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/text/jfont_measure.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

#include "core/kernel/base/post.h"
#include "jpatcherlib/graphics/native_libs_internal.h"

namespace {

const char k_configuration[] =
#include "jfont_aliases_conf.inc"
    ;

// The configuration every name is matched through; built once, never the
// user's (whose files are neither read nor merged).
FcConfig *configuration()
{
    static FcConfig *config = [] {
        FcConfig *c = FcConfigCreate();
        if (!FcConfigParseAndLoadFromMemory(c, (const FcChar8 *)k_configuration, FcTrue))
            zun::error("fonts: the built-in font configuration does not load");
        FcConfigBuildFonts(c);
        return c;
    }();
    return config;
}

std::string pattern_string(FcPattern *p, const char *object, int n = 0)
{
    FcChar8 *value = nullptr;
    return FcPatternGetString(p, object, n, &value) == FcResultMatch && value ? (const char *)value : "";
}

// The pattern of a name, weight and slant after the configuration's edits.
FcPattern *substituted(const std::string &family, bool bold, bool italic)
{
    FcPattern *p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, (const FcChar8 *)family.c_str());
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(configuration(), p, FcMatchPattern);
    FcDefaultSubstitute(p);
    return p;
}

std::vector<std::string> families_of(FcPattern *p)
{
    std::vector<std::string> out;
    for (int i = 0;; i++) {
        std::string f = pattern_string(p, FC_FAMILY, i);
        if (f.empty())
            return out;
        out.push_back(juce::String(f).toLowerCase().toStdString());
    }
}

// A name is known when the face matched comes from the name itself or its
// aliases, not from the last resort every pattern ends with: the families
// of the pattern less the tail that a name nobody has gets too.
bool matched_by_name(FcPattern *pattern, const std::string &family, bool bold, bool italic)
{
    static const std::vector<std::string> tail = [&] {
        FcPattern *p = substituted("zun-no-such-font", bold, italic);
        std::vector<std::string> t = families_of(p);
        FcPatternDestroy(p);
        if (!t.empty())
            t.erase(t.begin());
        return t;
    }();
    std::vector<std::string> head = families_of(pattern);
    if (!tail.empty() && head.size() >= tail.size()
        && std::equal(tail.begin(), tail.end(), head.end() - (long)tail.size()))
        head.resize(head.size() - tail.size());
    std::string matched = juce::String(family).toLowerCase().toStdString();
    return std::find(head.begin(), head.end(), matched) != head.end();
}

// The library's own font reader, apart from the toolkit's.
FT_Library freetype()
{
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return library;
}

// ---- The toolkit's list of installed faces.
// The toolkit keeps a list of the installed faces, for which it opens every
// font file in its font folders, and builds it the first time it makes any
// typeface, even one from a file's bytes. It reads the list only to look a
// face up by name: for a font whose own face it was not given, and for a
// character its typeface cannot draw (drawn in the fallback face). A program
// that draws nothing on screen has the list built empty and filled from the
// same folders when a look-up first needs it; its typefaces from files
// have the list filled before they fall back.

// The folders the toolkit's list is read from: those its variable names,
// else the font configuration's, as the toolkit finds them from the
// working folder.
juce::Array<juce::File> toolkit_font_folders(const char *variable, const juce::File &working)
{
    juce::StringArray folders;
    folders.addTokens(juce::String(juce::CharPointer_UTF8(variable)), ";,", "");
    folders.removeEmptyStrings(true);
    if (folders.isEmpty()) {
        for (const char *conf : {"/etc/fonts/fonts.conf", "/usr/share/fonts/fonts.conf",
                                 "/usr/local/etc/fonts/fonts.conf", "/usr/share/defaults/fonts/fonts.conf"}) {
            std::unique_ptr<juce::XmlElement> xml = juce::parseXML(juce::File(conf));
            if (!xml)
                continue;
            for (auto *dir : xml->getChildWithTagNameIterator("dir")) {
                juce::String folder = dir->getAllSubText().trim();
                if (folder.isEmpty())
                    continue;
                if (dir->getStringAttribute("prefix") == "xdg") {
                    juce::String data = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
                    if (data.trimStart().isEmpty())
                        data = "~/.local/share";
                    folder = juce::File(data).getChildFile(folder).getFullPathName();
                }
                folders.add(folder);
            }
            break;
        }
    }
    if (folders.isEmpty())
        folders.add("/usr/X11R6/lib/X11/fonts");
    folders.removeDuplicates(false);
    juce::Array<juce::File> out;
    for (const juce::String &folder : folders)
        out.add(working.getChildFile(folder));
    return out;
}

// What the toolkit would have read its list from when it built it empty:
// the folders are found only when the list is filled. The toolkit looks
// its fallback face up in the list, so the face of the fallback name set
// meanwhile is matched then too (the last name set).
struct PendingList {
    bool has_variable = false;
    std::string variable;
    juce::File working;
    std::optional<std::string> fallback;
};

std::mutex s_list_lock;
// Set when the list was built empty, until it is filled.
std::unique_ptr<PendingList> s_list_pending;
std::atomic<bool> s_list_whole{true};

// Builds the toolkit's list empty: the toolkit reads its folders from the
// variable, which names none for that moment. Called before the program
// starts its other threads, so that none reads the environment meanwhile.
void build_list_empty()
{
    const char *name = "JUCE_FONT_PATH";
    const char *was = getenv(name);
    std::string kept = was ? was : "";
    setenv(name, "/nonexistent/zun-no-fonts", 1);
    bool empty = juce::Font::findAllTypefaceNames().isEmpty();
    if (was)
        setenv(name, kept.c_str(), 1);
    else
        unsetenv(name);
    if (!empty)
        return;   // the toolkit had built its list already
    std::lock_guard<std::mutex> guard(s_list_lock);
    s_list_pending = std::make_unique<PendingList>(
        PendingList{was != nullptr, kept, juce::File::getCurrentWorkingDirectory(), std::nullopt});
    s_list_whole.store(false);
}

// A typeface made from a file, whether it has the toolkit's list filled
// itself before it needs a face by name, and its height ratio.
struct Loaded {
    juce::Typeface::Ptr typeface;
    bool whole = false;
    float ratio = 0;
};

// Held around the typefaces made from files.
std::mutex s_typeface_lock;

// The toolkit's typeface of the file's first face, shared by every font of
// that file. Other faces of a collection are left to the toolkit's own
// look-up by family and style.
const Loaded &typeface_of(const std::string &file, int index)
{
    static const Loaded none;
    static std::map<std::string, Loaded> loaded;
    if (index != 0 || file.empty())
        return none;
    auto found = loaded.find(file);
    if (found != loaded.end())
        return found->second;
    Loaded made;
    // A character the typeface cannot draw is drawn in the fallback face,
    // which the toolkit looks up by name.
    juce::ReferenceCountedObjectPtr<FileTypeface> typeface =
        FileTypeface::make_from_file(file, [] { jfont_toolkit_font_list(); });
    if (typeface && !typeface->getName().isEmpty()) {
        made.typeface = typeface;
        made.ratio = typeface->height_ratio();
    }
    made.whole = made.typeface != nullptr;
    return loaded[file] = made;
}

// Ascender plus descender over the em square, as the toolkit reads them.
// A file's first face is read as the typeface it is drawn with (a face
// matched is mostly drawn next), other faces on their own; each once.
// Called under the lock of the matched faces.
float height_ratio(const std::string &file, int index)
{
    if (index == 0) {
        std::lock_guard<std::mutex> guard(s_typeface_lock);
        const Loaded &made = typeface_of(file, 0);
        if (made.typeface)
            return made.ratio;
    }
    static std::map<std::pair<std::string, int>, float> read;
    auto found = read.find({file, index});
    if (found != read.end())
        return found->second;
    FT_Library library = freetype();
    FT_Face face = nullptr;
    float ratio = 0;
    if (library && FT_New_Face(library, file.c_str(), index, &face) == 0) {
        if (face->units_per_EM > 0)
            ratio = (float)(face->ascender - face->descender) / (float)face->units_per_EM;
        FT_Done_Face(face);
    }
    return read[{file, index}] = ratio;
}

std::unique_ptr<t_fontface> match_face(const std::string &name, bool bold, bool italic)
{
    auto face = std::make_unique<t_fontface>();
    face->bold = bold;
    face->italic = italic;
    FcPattern *pattern = substituted(name, bold, italic);
    FcResult result = FcResultNoMatch;
    FcPattern *font = FcFontMatch(configuration(), pattern, &result);
    if (font) {
        face->family = pattern_string(font, FC_FAMILY);
        face->style = pattern_string(font, FC_STYLE);
        face->file = pattern_string(font, FC_FILE);
        FcPatternGetInteger(font, FC_INDEX, 0, &face->index);
        face->known = matched_by_name(pattern, face->family, bold, italic);
        FcPatternDestroy(font);
    }
    FcPatternDestroy(pattern);
    if (!face->file.empty())
        face->ratio = height_ratio(face->file, face->index);
    return face;
}

std::mutex s_names_lock;
std::string s_default_name;    // empty: the platform's
std::string s_fallback_name;   // empty: the platform's
std::atomic<double> s_fontscale{1.0};
std::atomic<unsigned long> s_names_generation{0};

// The toolkit draws characters its font lacks in its fallback face, which
// it looks up by installed family: the family of the name (not empty).
void give_toolkit_fallback(const std::string &name)
{
    juce::Font::setFallbackFontName(juce::String::fromUTF8(jfont_platform_family(name).c_str()));
}

void copy_name(const std::string &name, char *buffer, long maxlen)
{
    if (!buffer || maxlen <= 0)
        return;
    size_t n = std::min(name.size(), (size_t)maxlen - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
}

}   // namespace

// Sanitizer builds. Fontconfig keeps its patterns' pointers as offsets,
// which the leak checker cannot follow: the configuration and the text
// engine's font caches, which live for the whole run, would be reported.
// The text engine matches fonts on a thread of its own and hands results
// back through GLib's locks, which the thread checker does not see.
#if defined(__SANITIZE_ADDRESS__)
#define ZUN_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZUN_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define ZUN_THREAD_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZUN_THREAD_CHECKED 1
#endif
#endif
#ifdef ZUN_LEAK_CHECKED
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif
#ifdef ZUN_THREAD_CHECKED
extern "C" __attribute__((visibility("default"), used)) const char *__tsan_default_suppressions()
{
    return "race:libpangoft2-1.0.so\nrace:libfontconfig.so\n";
}
#endif

const t_fontface &jfont_platform_match(const std::string &name, bool bold, bool italic)
{
    static std::mutex lock;
    static std::map<std::tuple<std::string, bool, bool>, std::unique_ptr<t_fontface>> faces;
    std::string key = name.empty() ? jfont_default_fontname() : name;
    std::lock_guard<std::mutex> guard(lock);
    auto &slot = faces[{juce::String(key).toLowerCase().toStdString(), bold, italic}];
    if (!slot)
        slot = match_face(key, bold, italic);
    return *slot;
}

juce::Typeface::Ptr jfont_platform_typeface(const t_fontface &face)
{
    Loaded made;
    if (!face.file.empty()) {
        std::lock_guard<std::mutex> guard(s_typeface_lock);
        made = typeface_of(face.file, face.index);
    }
    // A font the toolkit looks up by name, or whose characters it may draw
    // in its fallback face, needs the whole list.
    if (!made.whole)
        jfont_toolkit_font_list();
    return made.typeface;
}

void jfont_defer_toolkit_font_list(void)
{
    static bool done = false;
    if (!done)
        build_list_empty();
    done = true;
}

void jfont_toolkit_font_list(void)
{
    if (s_list_whole.load())
        return;
    std::lock_guard<std::mutex> guard(s_list_lock);
    if (!s_list_pending)
        return;
    const PendingList &pending = *s_list_pending;
    for (const juce::File &folder :
         toolkit_font_folders(pending.has_variable ? pending.variable.c_str() : nullptr, pending.working))
        juce::Typeface::scanFolderForFonts(folder);
    if (pending.fallback)
        give_toolkit_fallback(*pending.fallback);
    s_list_pending.reset();
    s_list_whole.store(true);
}

std::string jfont_platform_family(const std::string &name)
{
    return jfont_platform_match(name, false, false).family;
}

std::vector<std::string> jfont_platform_fullnames(void)
{
    std::vector<std::string> names;
    FcPattern *all = FcPatternCreate();
    FcObjectSet *fields = FcObjectSetBuild(FC_FULLNAME, nullptr);
    if (FcFontSet *set = FcFontList(configuration(), all, fields)) {
        for (int i = 0; i < set->nfont; i++) {
            std::string full = pattern_string(set->fonts[i], FC_FULLNAME);
            if (!full.empty())
                names.push_back(full);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(fields);
    FcPatternDestroy(all);
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        int c = juce::String(a).compareIgnoreCase(juce::String(b));
        return c != 0 ? c < 0 : a < b;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void jfont_filter_style_variants(std::vector<std::string> &names)
{
    // " oblque" is the table's own spelling: names ending in " oblique"
    // alone stay in the list.
    static const char *const suffixes[] = {" bold",          " italic",       " bold italic", " bolditalic",
                                           " oblque",        " bold oblique", " boldoblique"};
    auto holds = [&](const juce::String &base, bool plain_suffix) {
        for (const std::string &n : names) {
            juce::String other = juce::String::fromUTF8(n.c_str());
            if (plain_suffix ? other.equalsIgnoreCase(base + " plain") : other == base)
                return true;
        }
        return false;
    };
    for (size_t i = names.size(); i-- > 0;) {
        juce::String name = juce::String::fromUTF8(names[i].c_str());
        for (const char *suffix : suffixes) {
            if (!name.endsWithIgnoreCase(suffix))
                continue;
            juce::String base = name.dropLastCharacters((int)strlen(suffix)).trimEnd();
            if (holds(base, false) || holds(base, true)) {
                names.erase(names.begin() + (long)i);
                break;
            }
        }
    }
}

PangoContext *jfont_platform_context(bool subpixel)
{
    const NativeText &pango = native_text();
    static PangoFontMap *map = [&] {
        PangoFontMap *m = pango.pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango.pango_fc_font_map_set_config(reinterpret_cast<PangoFcFontMap *>(m), configuration());
        return m;
    }();
    auto make = [&](cairo_antialias_t smoothing) {
        PangoContext *c = pango.pango_font_map_create_context(map);
        cairo_font_options_t *options = pango.cairo_font_options_create();
        pango.cairo_font_options_set_antialias(options, smoothing);
        pango.cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_RGB);
        pango.cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango.cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango.pango_cairo_context_set_font_options(c, options);
        pango.cairo_font_options_destroy(options);
        pango.pango_context_set_round_glyph_positions(c, FALSE);
        return c;
    };
    static PangoContext *grey = make(CAIRO_ANTIALIAS_GRAY);
    static PangoContext *smooth = make(CAIRO_ANTIALIAS_SUBPIXEL);
    return subpixel ? smooth : grey;
}

// ---- Names the toolkit falls back on.

std::string jfont_default_fontname(void)
{
    {
        std::lock_guard<std::mutex> guard(s_names_lock);
        if (!s_default_name.empty())
            return s_default_name;
    }
    static const std::string platform = jfont_platform_match("sans-serif", false, false).family;
    return platform;
}

std::string jfont_fallback_fontname(void)
{
    std::lock_guard<std::mutex> guard(s_names_lock);
    return s_fallback_name;
}

void jfont_set_juce_default_fontname(const char *utf8)
{
    std::lock_guard<std::mutex> guard(s_names_lock);
    s_default_name = utf8 ? utf8 : "";
    s_names_generation++;
}

void jfont_set_juce_fallback_fontname(const char *utf8)
{
    {
        std::lock_guard<std::mutex> guard(s_names_lock);
        s_fallback_name = utf8 ? utf8 : "";
    }
    std::string name = utf8 && *utf8 ? utf8 : "sans-serif";
    {
        std::lock_guard<std::mutex> guard(s_list_lock);
        if (s_list_pending)
            s_list_pending->fallback = name;
        else
            give_toolkit_fallback(name);
    }
    s_names_generation++;
}

unsigned long jfont_fallback_names_generation(void)
{
    return s_names_generation.load();
}

void jfont_copy_juce_default_fontname(char *buffer, long maxlen)
{
    copy_name(jfont_default_fontname(), buffer, maxlen);
}

void jfont_copy_juce_fallback_fontname(char *buffer, long maxlen)
{
    std::string name = jfont_fallback_fontname();
    copy_name(name.empty() ? jfont_platform_family("sans-serif") : name, buffer, maxlen);
}

void jfont_copy_juce_platform_fontname(char *buffer, long maxlen)
{
    static char cached[128];
    if (!buffer || !cached[0]) {
        copy_name(jfont_default_fontname(), cached, sizeof cached);
        if (!buffer)
            return;
    }
    copy_name(cached, buffer, maxlen);
}

double jgraphics_getfontscale(void)
{
    return s_fontscale.load();
}

void jgraphics_setfontscale(double scale)
{
    s_fontscale.store(scale);
}

void jfont_platform_ahead(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        // A process that forks while the thread is building the
        // configuration waits for it first: the child would find it half
        // made, with no thread to finish it.
        pthread_atfork([] { configuration(); }, nullptr, nullptr);
        try {
            std::thread([] { configuration(); }).detach();
        } catch (const std::system_error &) {
            // Built where it is first needed.
        }
    });
}
