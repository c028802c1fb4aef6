// The platform's image importer (gdk-pixbuf, through the picture importer),
// which reads GIF and the image types the toolkit does not, and the list of image file types that open,
// for open dialogs. Only types some installed reader opens are offered: movie types
// and PICT, which no importer on this platform reads, are not.
#include "jpatcherlib/graphics/images/jgraphics_image.h"
#include "jpatcherlib/graphics/images/qtimage.h"

#include <set>
#include <utility>
#include <string>
#include <vector>

#include "core/files/io/filetype.h"
#include "jpatcherlib/graphics/jgraphics_internal.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/graphics/native_libs_internal.h"

static void pixbuf_release(void *pixbuf)
{
    native_glib().g_object_unref(pixbuf);
}

// The pixbuf's RGBA bytes put in the toolkit's order, blue first.
static void swap_red_blue(guchar *pixels, int width, int height, int rowstride)
{
    for (int y = 0; y < height; y++) {
        guchar *p = pixels + (size_t)y * (size_t)rowstride;
        for (int x = 0; x < width; x++, p += 4)
            std::swap(p[0], p[2]);
    }
}

// A premultiplied ARGB surface over the pixels of a copy of the pixbuf (with
// alpha 255 where it had none), which the surface frees with its image.
// Takes over the caller's reference to loaded.
static t_jsurface *surface_of_pixbuf(GdkPixbuf *loaded)
{
    if (!loaded)
        return nullptr;
    const NativePixbuf &pixbuf = native_pixbuf();
    const NativeGlib &glib = native_glib();
    GdkPixbuf *rgba = pixbuf.gdk_pixbuf_get_bits_per_sample(loaded) == 8
                          && pixbuf.gdk_pixbuf_get_colorspace(loaded) == GDK_COLORSPACE_RGB
                          ? pixbuf.gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0)
                          : nullptr;
    glib.g_object_unref(loaded);
    if (!rgba)
        return nullptr;
    int width = pixbuf.gdk_pixbuf_get_width(rgba), height = pixbuf.gdk_pixbuf_get_height(rgba);
    int rowstride = pixbuf.gdk_pixbuf_get_rowstride(rgba);
    guchar *pixels = pixbuf.gdk_pixbuf_get_pixels(rgba);
    swap_red_blue(pixels, width, height, rowstride);
    t_jsurface *s = jgraphics_image_surface_create_for_data_premult(pixels, JGRAPHICS_FORMAT_ARGB32, width, height,
                                                                   rowstride, pixbuf_release, rgba);
    if (!s)
        glib.g_object_unref(rgba);
    return s;
}

static void native_image_release(void *image)
{
    sketch_native_image_free((t_sketch_native_image *)image);
}

t_jsurface *jgraphics_image_surface_create_from_qtfile(const char *filename, short path)
{
    if (!filename || !*filename)
        return nullptr;
    t_qti_extra *extra = qti_extra_new();
    t_sketch_native_image *world = nullptr;
    // 'BGRA' is the surfaces' own byte order; the surface takes the image over.
    long err = extra ? qti_extra_pixelformat_set(extra, QTI_PIXELFORMAT_BGRA) : -1;
    if (!err)
        err = qtimage_open(filename, path, &world, extra);
    qti_extra_free(extra);
    if (err || !world)
        return nullptr;
    t_jsurface *s = jgraphics_image_surface_create_for_data_premult(
        (unsigned char *)sketch_native_image_getdata(world), JGRAPHICS_FORMAT_ARGB32, sketch_native_image_getwidth(world),
        sketch_native_image_getheight(world), sketch_native_image_getrowstride(world), native_image_release, world);
    if (!s)
        sketch_native_image_free(world);
    return s;
}

t_jsurface *jgraphics_import_gif_data(const void *data, unsigned long datasize)
{
    const NativePixbuf &pixbuf = native_pixbuf();
    const NativeGlib &glib = native_glib();
    GdkPixbufLoader *loader = pixbuf.gdk_pixbuf_loader_new_with_type("gif", nullptr);
    if (!loader)
        return nullptr;
    bool written = pixbuf.gdk_pixbuf_loader_write(loader, (const guchar *)data, datasize, nullptr);
    bool closed = pixbuf.gdk_pixbuf_loader_close(loader, nullptr);   // also after a failed write
    GdkPixbuf *loaded = written && closed ? pixbuf.gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (loaded)
        (glib.g_object_ref)(loaded);   // the loader's own reference goes with it
    glib.g_object_unref(loader);
    return surface_of_pixbuf(loaded);
}

// ---- The offered types.

// The names of the importer's installed, enabled formats.
static std::set<std::string> importer_formats()
{
    const NativePixbuf &pixbuf = native_pixbuf();
    const NativeGlib &glib = native_glib();
    std::set<std::string> names;
    GSList *formats = pixbuf.gdk_pixbuf_get_formats();
    for (GSList *f = formats; f; f = f->next) {
        auto *format = (GdkPixbufFormat *)f->data;
        if (pixbuf.gdk_pixbuf_format_is_disabled(format))
            continue;
        gchar *name = pixbuf.gdk_pixbuf_format_get_name(format);
        names.insert(name);
        glib.g_free(name);
    }
    glib.g_slist_free(formats);
    return names;
}

void jgraphics_getfiletypes(void *dummy, long *count, t_fourcc **filetypes, char *alloc)
{
    (void)dummy;
    // In the order of the system's own list; null: the toolkit reads it.
    struct Offered {
        t_fourcc type;
        const char *importer;
    };
    static const Offered offered[] = {
        {FOURCC('G', 'I', 'F', 'f'), "gif"},   {FOURCC('J', 'P', 'E', 'G'), nullptr},
        {FOURCC('B', 'M', 'P', ' '), "bmp"},   {FOURCC('8', 'B', 'P', 'S'), "psd"},
        {FOURCC('P', 'N', 'G', 'f'), nullptr}, {FOURCC('P', 'N', 'G', ' '), nullptr},
        {FOURCC('q', 't', 'i', 'f'), "qtif"},  {FOURCC('T', 'P', 'I', 'C'), "tga"},
        {FOURCC('T', 'I', 'F', 'F'), "tiff"},  {FOURCC('s', 'v', 'g', ' '), "svg"},
    };
    // Built once, on the main thread, and shared for the rest of the run.
    static std::vector<t_fourcc> s_jgraphics_groovy_filetypes = [] {
        std::set<std::string> readers = importer_formats();
        std::vector<t_fourcc> types;
        for (const Offered &o : offered)
            if (!o.importer || readers.count(o.importer))
                types.push_back(o.type);
        return types;
    }();
    if (count)
        *count = (long)s_jgraphics_groovy_filetypes.size();
    if (filetypes)
        *filetypes = s_jgraphics_groovy_filetypes.data();
    if (alloc)
        *alloc = 0;
}
