// Where surfaces get their pixels: new toolkit images (checked, since the
// toolkit does not report a failed allocation), and images over pixel memory
// that the caller owns, optionally premultiplied first. The image importer
// and plug-ins that hand over their own buffers use the latter.
#include "jpatcherlib/graphics/images/jgraphics_surface.h"

#include <climits>

#include "core/kernel/base/post.h"
#include "jpatcherlib/graphics/jgraphics_internal.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

namespace {

// Turns a format and size, or memory the caller holds, into a juce::Image and hands that to
// jgraphics_surface_new. Both routes check the byte counts against int before an image is built,
// and answer a refusal with a console message and null. Borrowed memory is wrapped in an
// ExternalDataImage, whose destructor is the one place that calls the free function. The
// premultiplying variant changes the caller's bytes first and then joins the borrowed route.
int pixel_stride(juce::Image::PixelFormat format)
{
    return format == juce::Image::ARGB ? 4 : format == juce::Image::RGB ? 3 : 1;
}

// The toolkit counts an image's bytes in int: larger ones are refused.
bool addressable(long rowbytes, long height)
{
    // Dividing keeps the test itself from overflowing, and height is known to be positive by then.
    // With 1,000,000 rows the limit is 2147 bytes a row, so 4000 is refused.
    return rowbytes > 0 && height > 0 && rowbytes <= INT_MAX / height;
}

// A toolkit image over pixels it does not own. When the last image sharing
// it goes, the caller's free function is called; the pixels are never freed here.
class ExternalDataImage final : public juce::ImagePixelData {
public:
    ExternalDataImage(juce::Image::PixelFormat format, int w, int h, unsigned char *pixels, int rowbytes,
                      t_jgraphics_freefun freefun, void *freearg)
        : juce::ImagePixelData(format, w, h),
          data(pixels),
          lineStride(rowbytes),
          pixelStride(pixel_stride(format)),
          freeFun(freefun),
          freeArg(freearg)
    {
    }
    ~ExternalDataImage() override
    {
        if (freeFun)
            freeFun(freeArg);
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        // Listeners are told before drawing starts, so nothing cached from the old pixels stays in
        // use. The juce::Image made from this adds a reference that keeps the pixels alive for the
        // renderer.
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(this));
    }

    void initialiseBitmapData(juce::Image::BitmapData &bitmap, int x, int y,
                              juce::Image::BitmapData::ReadWriteMode mode) override
    {
        // For ARGB with 40-byte rows, pixel (2, 3) lies at 2 * 4 + 3 * 40 = 128; with 10 rows, 272
        // bytes remain from there.
        size_t offset = (size_t)x * (size_t)pixelStride + (size_t)y * (size_t)lineStride;
        bitmap.data = data + offset;
        bitmap.size = (size_t)height * (size_t)lineStride - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = pixelStride;
        // Opening for writing already counts as a change; read-only access leaves caches valid.
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    // A copy owns its pixels.
    Ptr clone() override
    {
        // Not cleared, since the loop overwrites each pixel. Rows are copied one by one because
        // the two images may pad them differently.
        juce::Image copy(pixelFormat, width, height, false, juce::SoftwareImageType());
        juce::Image::BitmapData dest(copy, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; y++)
            memcpy(dest.getLinePointer(y), data + (size_t)y * (size_t)lineStride, (size_t)(width * pixelStride));
        return copy.getPixelData();
    }

    std::unique_ptr<juce::ImageType> createType() const override
    {
        return std::make_unique<juce::SoftwareImageType>();
    }

private:
    // Borrowed: must stay valid until freeFun has been called.
    unsigned char *data;
    const int lineStride, pixelStride;
    t_jgraphics_freefun freeFun;
    void *freeArg;
};

// Premultiplies ARGB pixels in place: (c * a + 127) >> 8 for each colour byte.
void premultiply(unsigned char *data, long width, long height, long rowbytes)
{
    for (long y = 0; y < height; y++) {
        unsigned char *p = data + y * rowbytes;
        for (long x = 0; x < width; x++, p += 4) {
            unsigned a = p[3];
            // Opaque pixels must be skipped: the formula would turn 255 into (255 * 255 + 127) >>
            // 8 = 254. For comparison, 200 at alpha 128 becomes 100. A second pass over the same
            // pixels would darken them again.
            if (a == 255)
                continue;
            for (int i = 0; i < 3; i++)
                p[i] = (unsigned char)(a ? (p[i] * a + 127) >> 8 : 0);
        }
    }
}

}  // namespace

juce::Image::PixelFormat jgraphics_format_to_juce_pixelformat(t_jgraphics_format format)
{
    switch (format) {
    case JGRAPHICS_FORMAT_ARGB32:
        return juce::Image::ARGB;
    case JGRAPHICS_FORMAT_RGB24:
        return juce::Image::RGB;
    default:
        return juce::Image::SingleChannel;
    }
}

juce::Image jgraphics_new_image(const char *caller, juce::Image::PixelFormat format, long width, long height)
{
    // Rows are rounded up to 4 bytes: 5 RGB pixels take 15, counted as 16. A width out of range
    // gives 0, which addressable refuses.
    long rowbytes = width > 0 && width <= (INT_MAX - 3) / 4 ? (pixel_stride(format) * width + 3) & ~3L : 0;
    if (addressable(rowbytes, height)) {
        juce::Image image(format, (int)width, (int)height, true, juce::SoftwareImageType());
        // A null data pointer is the sign that the pixel block was not obtained.
        if (juce::Image::BitmapData(image, juce::Image::BitmapData::readOnly).data)
            return image;
    }
    zun::error("%s: can't allocate an image of %ld by %ld pixels", caller, width, height);
    return {};
}

t_jsurface *jgraphics_image_surface_create(t_jgraphics_format format, long width, long height)
{
    // Only 0 is replaced; a negative size passes through and is refused by jgraphics_new_image.
    juce::Image image = jgraphics_new_image("jgraphics_image_surface_create",
                                            jgraphics_format_to_juce_pixelformat(format), width ? width : 1,
                                            height ? height : 1);
    return image.isValid() ? jgraphics_surface_new(image) : nullptr;
}

t_jsurface *jgraphics_image_surface_create_for_data(unsigned char *data, t_jgraphics_format format, long width,
                                                    long height, long rowbytes, t_jgraphics_freefun freefun,
                                                    void *freearg)
{
    auto pixelformat = jgraphics_format_to_juce_pixelformat(format);
    // The width limit is tested before the multiplication that relies on it; addressable also
    // refuses a height of 0 or less.
    if (!data || width <= 0 || width > INT_MAX / 4 || rowbytes < width * pixel_stride(pixelformat)
        || !addressable(rowbytes, height)) {
        zun::error("jgraphics_image_surface_create_for_data: bad pixels (%ld by %ld, %ld bytes a row)", width,
                   height, rowbytes);
        return nullptr;
    }
    // From here the free function belongs to the image's lifetime. The refusal above returns
    // before this object exists, so it cannot trigger the call.
    juce::Image image(new ExternalDataImage(pixelformat, (int)width, (int)height, data, (int)rowbytes, freefun,
                                            freearg));
    return jgraphics_surface_new(image);
}

t_jsurface *jgraphics_image_surface_create_for_data_premult(unsigned char *data, t_jgraphics_format format,
                                                            long width, long height, long rowbytes,
                                                            void (*freefun)(void *), void *freearg)
{
    // Only ARGB has alpha to multiply by. The size tests keep the loops inside the rows.
    if (format == JGRAPHICS_FORMAT_ARGB32 && data && width > 0 && height > 0 && rowbytes >= width * 4)
        premultiply(data, width, height, rowbytes);
    return jgraphics_image_surface_create_for_data(data, format, width, height, rowbytes, freefun, freearg);
}
