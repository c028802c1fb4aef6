// Writing surfaces as PNG and JPEG: to files (written beside the old file
// and renamed over it once complete, PNG with its resolution) and to memory
// blocks for the caller.
#include "jpatcherlib/graphics/images/jgraphics_image.h"

#include <zlib.h>

#include <cmath>
#include <cstring>

#include "core/kernel/memory/sysmem.h"
#include "jpatcherlib/graphics/jgraphics_internal.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

// Writes into a new file beside the target, which replaces the target only
// once it is complete: a failed write leaves the old file as it was.
static bool write_replacing(const juce::MemoryBlock &bytes, const juce::File &file)
{
    juce::TemporaryFile temp(file);
    {
        auto stream = temp.getFile().createOutputStream(32768);
        if (!stream || !stream->write(bytes.getData(), bytes.getSize()))
            return false;
        stream->flush();
        if (stream->getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}

static bool encode(const juce::Image &image, juce::ImageFileFormat &format, juce::MemoryBlock &bytes)
{
    juce::MemoryOutputStream out(bytes, false);
    return format.writeImageToStream(image, out) && out.getDataSize() > 0;
}

static void put_be32(juce::MemoryBlock &b, uint32_t v)
{
    const uint8_t bytes[4] = {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v};
    b.append(bytes, 4);
}

// Adds the resolution chunk to PNG bytes: the same number of pixels a metre
// on both axes (dpi x 39.3700787, rounded), unit the metre. It goes right
// after the header chunk, before any image data. Nothing for dpi 0 or less.
static void add_png_resolution(juce::MemoryBlock &png, long dpi)
{
    constexpr size_t k_header_end = 8 + 4 + 4 + 13 + 4;   // signature, then the header chunk
    if (dpi <= 0 || png.getSize() < k_header_end)
        return;
    auto perMetre = (uint32_t)std::lround((double)dpi * 39.3700787);
    juce::MemoryBlock chunk;
    put_be32(chunk, 9);
    chunk.append("pHYs", 4);
    put_be32(chunk, perMetre);
    put_be32(chunk, perMetre);
    const uint8_t metre = 1;
    chunk.append(&metre, 1);
    put_be32(chunk, (uint32_t)crc32(0, (const Bytef *)chunk.getData() + 4, 4 + 9));
    png.insert(chunk.getData(), chunk.getSize(), k_header_end);
}

bool jgraphics_write_image_to_png(const juce::Image &image, const juce::File &file, long dpi)
{
    juce::PNGImageFormat png;
    juce::MemoryBlock bytes;
    if (!encode(image, png, bytes))
        return false;
    add_png_resolution(bytes, dpi);
    return write_replacing(bytes, file);
}

bool jgraphics_write_image_to_jpeg(const juce::Image &image, const juce::File &file)
{
    juce::JPEGImageFormat jpeg;
    juce::MemoryBlock bytes;
    return encode(image, jpeg, bytes) && write_replacing(bytes, file);
}

t_err jgraphics_image_surface_writepng(t_jsurface *s, const char *filename, short path, long dpi)
{
    if (!s || !s->image.isValid() || !filename || !*filename)
        return ERR_GENERIC;
    char pathname[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (path_topotentialname(path, filename, pathname, 0) != 0
        || path_nameconform(pathname, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        return ERR_GENERIC;
    return jgraphics_write_image_to_png(s->image, juce::File(juce::String::fromUTF8(native)), dpi) ? ERR_NONE
                                                                                                  : ERR_GENERIC;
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
