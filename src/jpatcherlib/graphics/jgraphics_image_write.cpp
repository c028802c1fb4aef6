// Writing surfaces as PNG and JPEG: to files (written beside the old file
// and renamed over it once complete) and to memory blocks for the caller.
#include "jpatcherlib/graphics/jgraphics_image.h"

#include <cstring>

#include "core/base/sysmem.h"
#include "jpatcherlib/graphics/jgraphics_internal.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

// Writes into a new file beside the target, which replaces the target only
// once it is complete: a failed write leaves the old file as it was.
static bool write_replacing(const juce::Image &image, const juce::File &file, juce::ImageFileFormat &format)
{
    juce::TemporaryFile temp(file);
    {
        auto stream = temp.getFile().createOutputStream(32768);
        if (!stream || !format.writeImageToStream(image, *stream))
            return false;
        stream->flush();
        if (stream->getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}

bool jgraphics_write_image_to_png(const juce::Image &image, const juce::File &file)
{
    juce::PNGImageFormat png;
    return write_replacing(image, file, png);
}

bool jgraphics_write_image_to_jpeg(const juce::Image &image, const juce::File &file)
{
    juce::JPEGImageFormat jpeg;
    return write_replacing(image, file, jpeg);
}

t_err jgraphics_image_surface_writepng(t_jsurface *s, const char *filename, short path, long dpi)
{
    (void)dpi;   // the resolution chunk is not written yet
    if (!s || !s->image.isValid() || !filename || !*filename)
        return ERR_GENERIC;
    char pathname[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (path_topotentialname(path, filename, pathname, 0) != 0
        || path_nameconform(pathname, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        return ERR_GENERIC;
    return jgraphics_write_image_to_png(s->image, juce::File(juce::String::fromUTF8(native))) ? ERR_NONE : ERR_GENERIC;
}

long jgraphics_write_image_surface_to_filedata(t_jsurface *s, t_jgraphics_fileformat format, void **data,
                                               long *datasize)
{
    if (data)
        *data = nullptr;
    if (datasize)
        *datasize = 0;
    if (!s || !s->image.isValid() || !data)
        return 0;
    juce::MemoryOutputStream out(1024);
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    juce::ImageFileFormat *writer = format == JGRAPHICS_FILEFORMAT_PNG    ? (juce::ImageFileFormat *)&png
                                    : format == JGRAPHICS_FILEFORMAT_JPEG ? (juce::ImageFileFormat *)&jpeg
                                                                          : nullptr;
    if (!writer || !writer->writeImageToStream(s->image, out) || out.getDataSize() == 0)
        return 0;
    long size = (long)out.getDataSize();
    char *block = sysmem_newptr(size);
    if (!block)
        return 0;
    std::memcpy(block, out.getData(), (size_t)size);
    *data = block;
    if (datasize)
        *datasize = size;
    return size;
}
