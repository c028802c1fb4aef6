// Image surfaces read from files, memory and bundle resources, and the cache
// through which many boxes showing one picture file share one decoded image.
// The toolkit's readers (PNG and JPEG, found by content) come first; the
// platform's importer reads GIF and the other types. (The toolkit's own GIF
// reader reads before its buffer on every file, so it is not used.)
#include "jpatcherlib/graphics/images/jgraphics_image.h"

#include <cstring>
#include <string>

#include <zlib.h>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/hashtab.h"
#include "core/files/paths/path_file.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jgraphics_internal.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

// ---- Finding the file to read.

bool jgraphics_readable_file(const char *caller, const char *name, short path, t_jgraphics_readable &out)
{
    out = {};
    if (!name || !*name)
        return false;
    out.name = name;
    out.path = path;
    if (path > 0) {
        // A file inside an open collective is read from a temporary copy.
        char tempname[MAX_FILENAME_CHARS];
        if (path_copytotempfile(path, name, &out.path, tempname) != 0) {
            post("%s: unable to write temp file", caller);
            return false;
        }
        out.name = tempname;
        out.copied = true;
    }
    char pathname[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (path_topathname(out.path, out.name.c_str(), pathname) != 0
        || path_nameconform(pathname, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0) {
        zun::error("%s: can't get pathname", caller);
        return false;
    }
    out.file = juce::File(juce::String::fromUTF8(native));
    return true;
}

// ---- Files.

// The image the toolkit's PNG or JPEG reader makes of the stream (found by
// content), or a null image.
// Whether a PNG's chunks are whole and each one's check sum holds, up to its
// end chunk. The toolkit's reader crashes on the warning the PNG library
// gives for a damaged chunk, so a damaged picture is refused before it.
static bool png_chunks_sound(const juce::MemoryBlock &data)
{
    const auto *p = (const unsigned char *)data.getData();
    const size_t size = data.getSize();
    auto be32 = [&](size_t at) {
        return ((uint32_t)p[at] << 24) | ((uint32_t)p[at + 1] << 16) | ((uint32_t)p[at + 2] << 8) | p[at + 3];
    };
    size_t at = 8;
    while (at + 12 <= size) {
        const uint32_t length = be32(at);
        if (length > size - at - 12)
            return false;
        if ((uint32_t)crc32(0, p + at + 4, 4 + length) != be32(at + 8 + length))
            return false;
        if (std::memcmp(p + at + 4, "IEND", 4) == 0)
            return true;
        at += 12 + length;
    }
    return false;
}

static juce::Image toolkit_read(juce::InputStream &in)
{
    juce::PNGImageFormat png;
    static const unsigned char k_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char head[8] = {};
    auto begin = in.getPosition();
    bool is_png = in.read(head, 8) == 8 && std::memcmp(head, k_signature, 8) == 0;
    in.setPosition(begin);
    if (is_png) {
        juce::MemoryBlock whole;
        in.readIntoMemoryBlock(whole);
        if (!png_chunks_sound(whole))
            return {};
        juce::MemoryInputStream checked(whole, false);
        return png.decodeImage(checked);
    }
    juce::JPEGImageFormat jpeg;
    auto start = in.getPosition();
    for (juce::ImageFileFormat *format : {(juce::ImageFileFormat *)&png, (juce::ImageFileFormat *)&jpeg}) {
        bool understood = format->canUnderstand(in);
        in.setPosition(start);
        if (understood)
            return format->decodeImage(in);
    }
    return {};
}

t_jsurface *jgraphics_image_surface_create_from_file(const char *filename, short path)
{
    t_jgraphics_readable source;
    bool found = jgraphics_readable_file("jgraphics_image_surface_create_from_file", filename, path, source);
    t_jsurface *s = nullptr;
    if (found) {
        juce::FileInputStream stream(source.file);
        juce::Image image;
        if (stream.openedOk()) {
            juce::BufferedInputStream buffered(stream, 8192);
            image = toolkit_read(buffered);
        }
        if (image.isValid()) {
            // Kept premultiplied ARGB, so that drawing needs no conversion.
            if (!image.hasAlphaChannel())
                image = image.convertedToFormat(juce::Image::ARGB);
            s = jgraphics_surface_new(image);
        } else {
            s = jgraphics_image_surface_create_from_qtfile(source.name.c_str(), source.path);
        }
    }
    if (source.copied)
        path_deletefile(source.name.c_str(), source.path);
    return s;
}

// ---- The shared file images, keyed by file. The cache holds no reference:
// a surface leaves it when it is freed.
static t_hashtab *s_jgraphics_surftab;

// The key of a file: its name and folder identifier; for the default folder
// (identifier 0), which can change, the file's whole path name, so that two
// files of one name in different default folders never share an image.
static t_symbol *cache_key(const char *name, short path)
{
    char key[MAX_PATH_CHARS];
    if (path == 0)
        return path_topathname(0, name, key) == 0 ? gensym(key) : nullptr;
    snprintf(key, sizeof key, "%s_%d", name, (int)path);
    return gensym(key);
}

void jgraphics_cache_forget(t_jsurface *s)
{
    if (s->cache_key && s_jgraphics_surftab)
        hashtab_chuckkey(s_jgraphics_surftab, s->cache_key);
    s->cache_key = nullptr;
}

t_jsurface *jgraphics_image_surface_create_referenced(const char *filename, short path)
{
    t_symbol *key = filename && *filename ? cache_key(filename, path) : nullptr;
    if (!key)
        return jgraphics_image_surface_create_from_file(filename, path);
    if (!s_jgraphics_surftab) {
        s_jgraphics_surftab = hashtab_new(0);
        hashtab_flags(s_jgraphics_surftab, ITEMFLAG_DATA | ITEMFLAG_SILENT);
    }
    t_object *cached = nullptr;
    if (hashtab_lookup(s_jgraphics_surftab, key, &cached) == ERR_NONE && cached)
        return jgraphics_surface_reference((t_jsurface *)cached);
    t_jsurface *s = jgraphics_image_surface_create_from_file(filename, path);
    if (s) {
        s->cache_key = key;
        hashtab_store(s_jgraphics_surftab, key, (t_object *)s);
    }
    return s;
}

// ---- Memory and resources.

t_jsurface *jgraphics_image_surface_create_from_filedata(const void *data, unsigned long datasize)
{
    if (!data || !datasize)
        return nullptr;
    juce::MemoryInputStream in(data, datasize, false);
    juce::Image image = toolkit_read(in);
    return image.isValid() ? jgraphics_surface_new(image) : jgraphics_import_gif_data(data, datasize);
}

// Reads the file whole into a new block; false when it cannot be opened or read.
static bool read_whole(const char *name, short folder, void **data, unsigned long *datasize)
{
    t_filehandle fh = nullptr;
    if (path_opensysfile(name, folder, &fh, READ_PERM) != 0)
        return false;
    long size = 0;
    char *block = nullptr;
    bool read = sysfile_geteof(fh, &size) == 0 && sysfile_readtoptr(fh, &block) == 0;
    sysfile_close(fh);
    if (!read)
        return false;
    if (size == 0) {
        sysmem_freeptr(block);
        block = nullptr;
    }
    *data = block;
    *datasize = (unsigned long)size;
    return true;
}

t_err jgraphics_get_resource_data(const t_pathobject *bundle, const char *name, long extcount, const t_atom *exts,
                                  void **data, unsigned long *datasize)
{
    t_pathobject contents, resources;
    if (!bundle || !name || !data || !datasize || pathobject_subfolder(bundle, "Contents", &contents) != 0
        || pathobject_subfolder(&contents, "Resources", &resources) != 0)
        return ERR_NONE;
    short folder = pathobject_genpath(&resources);
    for (long i = 0; i <= extcount; i++) {
        std::string file = name;
        if (i < extcount) {
            t_symbol *ext = exts ? atom_getsym(exts + i) : nullptr;
            if (!ext || !*ext->s_name)
                continue;
            file += std::string(".") + ext->s_name;
        }
        if (read_whole(file.c_str(), folder, data, datasize))
            break;
    }
    return ERR_NONE;
}

// Reads the first of the resource's names that exists into a new block.
bool jgraphics_resource_bytes(const t_pathobject *bundle, const char *name, std::initializer_list<const char *> exts,
                              juce::MemoryBlock &out)
{
    std::vector<t_atom> atoms(exts.size());
    size_t i = 0;
    for (const char *ext : exts)
        atom_setsym(&atoms[i++], gensym(ext));
    void *data = nullptr;
    unsigned long size = 0;
    jgraphics_get_resource_data(bundle, name, (long)atoms.size(), atoms.data(), &data, &size);
    if (!data)
        return false;
    out.replaceAll(data, size);
    sysmem_freeptr(data);
    return true;
}

t_jsurface *jgraphics_image_surface_create_from_resource(const t_pathobject *bundle, const char *name)
{
    juce::MemoryBlock bytes;
    if (!jgraphics_resource_bytes(bundle, name, {"png", "jpg"}, bytes))
        return nullptr;
    return jgraphics_image_surface_create_from_filedata(bytes.getData(), bytes.getSize());
}
