// The movie reader: a frame of a movie file at a time, through FFmpeg's
// libavformat, libavcodec and libswscale. They are opened on the first
// movie, not linked: with the libraries they stand on they would cost every
// start of the program, which mostly opens no movie. Movie files come from
// outside, so only local files and a short list of containers are read, and
// sizes and packet counts are bounded before anything is allocated for them.
#include "jpatcherlib/graphics/images/qtimage_internal.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "jpatcherlib/graphics/images/qtimage.h"

namespace {

// One list drives both the fields of AvCalls and the symbol lookup in open_av. A libav function
// that is missing here cannot be called through the table, so a new call starts with an entry in
// this list.
#define QTI_AV_CALLS(X)                                                                                           \
    X(avformat_alloc_context) X(avformat_open_input) X(avformat_find_stream_info) X(av_find_best_stream)        \
    X(avformat_close_input) X(avformat_free_context) X(av_seek_frame) X(av_read_frame) X(avio_alloc_context)   \
    X(avio_context_free) X(avcodec_alloc_context3) X(avcodec_parameters_to_context) X(avcodec_open2)           \
    X(avcodec_free_context) X(avcodec_send_packet) X(avcodec_receive_frame) X(avcodec_flush_buffers)           \
    X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(av_frame_alloc) X(av_frame_free) X(av_malloc)    \
    X(av_free) X(av_dict_set) X(av_dict_free) X(av_pix_fmt_desc_get) X(av_log_set_level) X(sws_getContext)    \
    X(sws_scale) X(sws_freeContext)

// The pointer types come from the included headers through decltype, so a call with wrong
// arguments still fails to compile although nothing is linked. The pointers may be used only when
// loaded is true; after a failed open some or all of them are null.
struct AvCalls {
#define QTI_AV_FIELD(name) decltype(&::name) name = nullptr;
    QTI_AV_CALLS(QTI_AV_FIELD)
#undef QTI_AV_FIELD
    bool loaded = false;
};

// Builds the versioned library name from the major version of the headers, for example
// "libavutil.so.58" for major 58. The code reads and writes libav structures directly, so their
// layout has to match the library opened at run time.
#define QTI_SONAME(lib, major) lib ".so." AV_STRINGIFY(major)

AvCalls open_av()
{
    AvCalls av;
    // libavutil comes first because the other three depend on it.
    const char *sonames[] = {QTI_SONAME("libavutil", LIBAVUTIL_VERSION_MAJOR),
                             QTI_SONAME("libavcodec", LIBAVCODEC_VERSION_MAJOR),
                             QTI_SONAME("libavformat", LIBAVFORMAT_VERSION_MAJOR),
                             QTI_SONAME("libswscale", LIBSWSCALE_VERSION_MAJOR)};
    void *libs[4];
    for (int i = 0; i < 4; i++)
        if (!(libs[i] = dlopen(sonames[i], RTLD_NOW | RTLD_LOCAL)))   // kept open for the run
            return av;
    // The libraries are opened with RTLD_LOCAL, so their symbols are not visible globally and each
    // handle is asked in turn until one knows the name. A slot that is already filled is left
    // alone.
    auto find = [&libs](auto &slot, const char *name) {
        for (void *lib : libs)
            if (!slot)
                slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(lib, name));
        return slot != nullptr;
    };
    bool ok = true;
// The lookup stands before "&& ok" so that it runs for every name; one missing symbol leaves ok
// false for good.
#define QTI_AV_FIND(name) ok = find(av.name, #name) && ok;
    QTI_AV_CALLS(QTI_AV_FIND)
#undef QTI_AV_FIND
    av.loaded = ok;
    if (ok)
        av.av_log_set_level(AV_LOG_QUIET);   // failures come back as codes, not lines on standard error
    return av;
}

const AvCalls &av()
{
    // The libraries are opened once, on the first call, and the result is kept either way: after a
    // failure later calls see loaded false and do not try again.
    static const AvCalls calls = open_av();
    return calls;
}

// The containers read: QuickTime and MP4, AVI, Matroska, GIF and the stills.
constexpr const char *k_formats = "mov,avi,matroska,gif,image2,png_pipe,jpeg_pipe,bmp_pipe,tiff_pipe,webp_pipe";
constexpr int k_max_streams = 16;
// Packets read for one frame after the seek: enough for long key-frame
// intervals, a bound for a file made to never give a frame.
constexpr long k_max_packets = 20000;

// Maps libav's out-of-memory code to the plug-ins' own -108; other codes pass through unchanged.
// Callers hand in negative codes only.
long code_of(int averror)
{
    return averror == AVERROR(ENOMEM) ? QTI_ERR_MEMORY : (long)averror;
}

// Bytes in memory read through a custom I/O context.
struct MemorySource {
    // Borrowed, not copied: the bytes have to outlive the Movie that reads them.
    const uint8_t *data;
    // pos stays within 0 to size, which keeps the subtraction in memory_read from wrapping around.
    size_t size, pos;
};

// Hands out at most what is left, so the last read may be short: 10000 bytes read 4096 at a time
// give 4096, 4096, 1808 and then AVERROR_EOF. The end has to be reported by that code, not by a
// count of 0.
int memory_read(void *opaque, uint8_t *buf, int n)
{
    auto *m = (MemorySource *)opaque;
    size_t left = m->size - m->pos;
    if (left == 0)
        return AVERROR_EOF;
    size_t take = std::min(left, (size_t)n);
    std::memcpy(buf, m->data + m->pos, take);
    m->pos += take;
    return (int)take;
}

int64_t memory_seek(void *opaque, int64_t offset, int whence)
{
    auto *m = (MemorySource *)opaque;
    // A question for the total size, not a move; pos stays as it is.
    if (whence == AVSEEK_SIZE)
        return (int64_t)m->size;
    // The mask drops flag bits such as AVSEEK_FORCE that libavformat may add to whence. With 1000
    // bytes, SEEK_END and offset -100 lead to 900.
    int64_t base = (whence & 3) == SEEK_CUR ? (int64_t)m->pos : (whence & 3) == SEEK_END ? (int64_t)m->size : 0;
    int64_t to = base + offset;
    // A position equal to size is allowed, and the next read then reports the end. A refused seek
    // leaves pos untouched.
    if (to < 0 || to > (int64_t)m->size)
        return AVERROR(EINVAL);
    m->pos = (size_t)to;
    return to;
}

// An open movie with its decoder; frees all it holds.
class Movie {
public:
    // The order matters: the format context may still refer to io_, so it is closed before io_ is
    // freed. Each member is tested because an open can fail at any stage and leave the later ones
    // null.
    ~Movie()
    {
        const AvCalls &a = av();
        if (codec_)
            a.avcodec_free_context(&codec_);
        if (fmt_)
            a.avformat_close_input(&fmt_);
        if (io_) {
            // The buffer is taken from io_ and not remembered from open_memory, because
            // libavformat may have replaced it with another one.
            a.av_free(io_->buffer);
            a.avio_context_free(&io_);
        }
    }

    long open_file(const std::string &path)
    {
        const AvCalls &a = av();
        if (!(fmt_ = a.avformat_alloc_context()))
            return QTI_ERR_MEMORY;
        return open_input(path.c_str());
    }

    long open_memory(const uint8_t *data, size_t size)
    {
        const AvCalls &a = av();
        // libavformat keeps the address of memory_, so the Movie must stay in place while it is
        // open.
        memory_ = {data, size, 0};
        auto *buffer = (unsigned char *)a.av_malloc(4096);
        // Without a context the destructor has no way to reach the buffer, so it is freed here;
        // av_free accepts null. From the next step on, io_ owns it.
        if (!buffer || !(io_ = a.avio_alloc_context(buffer, 4096, 0, &memory_, memory_read, nullptr, memory_seek))) {
            a.av_free(buffer);
            return QTI_ERR_MEMORY;
        }
        if (!(fmt_ = a.avformat_alloc_context()))
            return QTI_ERR_MEMORY;
        fmt_->pb = io_;
        fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
        return open_input("");
    }

    // The first video stream's natural size, refused above the bounds.
    long size(long *width, long *height) const
    {
        const AVCodecParameters *par = fmt_->streams[stream_]->codecpar;
        if (!qti_size_allowed(par->width, par->height))
            return AVERROR_INVALIDDATA;
        *width = par->width;
        *height = par->height;
        return 0;
    }

    long frame(const QtiMovieRequest &request, QtiPicture &out);

private:
    // Needs fmt_ allocated, and pb set beforehand for reading from memory. After success stream_
    // and decoder_ are valid, which size and frame rely on.
    long open_input(const char *url)
    {
        const AvCalls &a = av();
        AVDictionary *options = nullptr;
        a.av_dict_set(&options, "protocol_whitelist", "file", 0);
        a.av_dict_set(&options, "format_whitelist", k_formats, 0);
        fmt_->max_streams = k_max_streams;
        int err = a.avformat_open_input(&fmt_, url, nullptr, &options);   // frees fmt_ on failure
        // libavformat takes out the options it used and leaves the rest in the dictionary, so it
        // is freed on success and failure alike.
        a.av_dict_free(&options);
        if (err < 0)
            return code_of(err);
        // Some containers do not give the picture size in their header; this reads ahead into the
        // packets to fill in the stream parameters.
        if ((err = a.avformat_find_stream_info(fmt_, nullptr)) < 0)
            return code_of(err);
        const AVCodec *decoder = nullptr;
        // Because a decoder is asked for, only streams that this libavcodec can decode are
        // considered; a negative result is an error code, not an index.
        stream_ = a.av_find_best_stream(fmt_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream_ < 0)
            return code_of(stream_);
        decoder_ = decoder;
        return 0;
    }

    long open_decoder();
    long seek_target(double ms, int64_t *target) const;
    long take(const AVFrame *f, const QtiMovieRequest &request, QtiPicture &out) const;

    AVFormatContext *fmt_ = nullptr;
    AVIOContext *io_ = nullptr;
    AVCodecContext *codec_ = nullptr;
    const AVCodec *decoder_ = nullptr;
    MemorySource memory_{};
    int stream_ = -1;
};

// Called once per Movie, from frame. The announced size is checked before a decoder is allocated
// for it.
long Movie::open_decoder()
{
    const AvCalls &a = av();
    long width = 0, height = 0;
    if (long err = size(&width, &height))
        return err;
    if (!(codec_ = a.avcodec_alloc_context3(decoder_)))
        return QTI_ERR_MEMORY;
    if (int err = a.avcodec_parameters_to_context(codec_, fmt_->streams[stream_]->codecpar); err < 0)
        return code_of(err);
    codec_->max_pixels = k_qti_max_bytes / 4;   // frames the stream did not announce are held to the same bound
    codec_->thread_count = 1;
    if (int err = a.avcodec_open2(codec_, decoder_, nullptr); err < 0)
        return code_of(err);
    return 0;
}

// The time in the stream's units, clamped to [0, the duration], from the
// stream's first time stamp.
long Movie::seek_target(double ms, int64_t *target) const
{
    const AVStream *st = fmt_->streams[stream_];
    // Both numbers are divisors or factors below; a zero would make the scale useless.
    if (st->time_base.num <= 0 || st->time_base.den <= 0)
        return AVERROR_INVALIDDATA;
    // Stream units per second: a time base of 1/600 gives 600, so 2500 ms become 1500 units.
    double scale = (double)st->time_base.den / st->time_base.num;
    // The stream's own duration is already in its units. The container's is in microseconds:
    // 10000000 at scale 600 becomes 6000. With neither known the limit is 0, and every time means
    // the start.
    double duration = st->duration != AV_NOPTS_VALUE ? (double)st->duration
                      : fmt_->duration != AV_NOPTS_VALUE ? fmt_->duration * scale / AV_TIME_BASE
                                                          : 0.0;
    // NaN and infinity become 0 here, since converting them to an integer would be undefined.
    double t = std::isfinite(ms) ? ms * 0.001 * scale : 0.0;
    t = std::min(std::max(t, 0.0), std::max(duration, 0.0));
    *target = (int64_t)t;
    return 0;
}

// Converts the pixel format and scales in one pass. A requested width or height of 0 or less
// stands for the frame's own.
long Movie::take(const AVFrame *f, const QtiMovieRequest &request, QtiPicture &out) const
{
    const AvCalls &a = av();
    // The frame's size is checked again because it can differ from the one the stream announced.
    if (!qti_size_allowed(f->width, f->height))
        return AVERROR_INVALIDDATA;
    long width = request.width > 0 ? request.width : f->width;
    long height = request.height > 0 ? request.height : f->height;
    if (!qti_size_allowed(width, height))
        return QTI_ERR_MEMORY;
    SwsContext *sws = a.sws_getContext(f->width, f->height, (AVPixelFormat)f->format, (int)width, (int)height,
                                       request.alpha_first ? AV_PIX_FMT_ARGB : AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr,
                                       nullptr, nullptr);
    if (!sws)
        return AVERROR_INVALIDDATA;
    out.width = width;
    out.height = height;
    out.pixels.assign((size_t)width * height * 4, 0);
    uint8_t *dst[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
    int stride[4] = {(int)width * 4, 0, 0, 0};
    a.sws_scale(sws, f->data, f->linesize, 0, f->height, dst, stride);
    a.sws_freeContext(sws);
    // Judged by the source format, because the output has an alpha byte in any case.
    const AVPixFmtDescriptor *desc = a.av_pix_fmt_desc_get((AVPixelFormat)f->format);
    out.has_alpha = desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA);
    return 0;
}

// Seeks back to a key frame, then decodes forward until a frame reaches the target. With target
// 1500 and a key frame at 1200, the frames from 1200 on are decoded and set aside one after
// another until the one at 1500 is returned.
long Movie::frame(const QtiMovieRequest &request, QtiPicture &out)
{
    const AvCalls &a = av();
    if (long err = open_decoder())
        return err;
    int64_t target = 0;
    if (long err = seek_target(request.ms, &target))
        return err;
    const AVStream *st = fmt_->streams[stream_];
    // Time stamps need not begin at 0. With start 900 and target 1500 the seek goes to 2400, and a
    // frame stamped 2400 counts as 1500.
    int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    // To the key frame at or before the time; a file that cannot seek is read from its start.
    if (a.av_seek_frame(fmt_, stream_, start + target, AVSEEK_FLAG_BACKWARD) >= 0)
        a.avcodec_flush_buffers(codec_);
    std::unique_ptr<AVPacket, void (*)(AVPacket *)> packet(a.av_packet_alloc(),
                                                           [](AVPacket *p) { av().av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame *)> frame(a.av_frame_alloc(), [](AVFrame *f) { av().av_frame_free(&f); });
    std::unique_ptr<AVFrame, void (*)(AVFrame *)> last(a.av_frame_alloc(), [](AVFrame *f) { av().av_frame_free(&f); });
    if (!packet || !frame || !last)
        return QTI_ERR_MEMORY;
    bool have_last = false, draining = false;
    // Only packets read from the file count, those of other streams included. The decoder is
    // emptied before each read, so one packet may yield no frame or several.
    for (long packets = 0; packets < k_max_packets;) {
        int got = a.avcodec_receive_frame(codec_, frame.get());
        if (got == 0) {
            // A frame without a time stamp counts as 0: it is returned for target 0 and otherwise
            // only set aside.
            int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp - start : 0;
            if (pts >= target)
                return take(frame.get(), request, out);
            std::swap(frame, last);   // the latest frame before the time, for a time past the last frame
            have_last = true;
            continue;
        }
        if (got == AVERROR_EOF)
            break;
        if (got != AVERROR(EAGAIN))
            return code_of(got);
        if (draining)
            break;
        int read = a.av_read_frame(fmt_, packet.get());
        // The end of the file and a read error are treated alike: the null packet makes the
        // decoder release the frames it still holds back.
        if (read < 0) {
            draining = true;
            a.avcodec_send_packet(codec_, nullptr);
            continue;
        }
        packets++;
        if (packet->stream_index == stream_) {
            int sent = a.avcodec_send_packet(codec_, packet.get());
            // A damaged packet is skipped and decoding goes on with the next one; other errors end
            // the search.
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                a.av_packet_unref(packet.get());
                return code_of(sent);
            }
        }
        // Each read fills the packet with a new reference, so the old one is dropped first,
        // whichever stream it belonged to.
        a.av_packet_unref(packet.get());
    }
    return have_last ? take(last.get(), request, out) : AVERROR_INVALIDDATA;
}

} // namespace

long qti_movie_state(void)
{
    return av().loaded ? 1 : 2;
}

long qti_movie_size(const std::string &path, long *width, long *height)
{
    // This test precedes the Movie because its methods, the destructor included, call through the
    // table's pointers.
    if (!av().loaded)
        return -1;
    Movie movie;
    if (long err = movie.open_file(path))
        return err;
    return movie.size(width, height);
}

long qti_movie_frame(const std::string &path, const QtiMovieRequest &request, QtiPicture &out)
{
    if (!av().loaded)
        return -1;
    Movie movie;
    if (long err = movie.open_file(path))
        return err;
    return movie.frame(request, out);
}

// The bytes are used only during the call; the picture in out is a separate copy.
long qti_movie_frame_from_memory(const uint8_t *data, size_t size, const QtiMovieRequest &request, QtiPicture &out)
{
    if (!av().loaded || !data)
        return -1;
    Movie movie;
    if (long err = movie.open_memory(data, size))
        return err;
    return movie.frame(request, out);
}

// in and out must be different pictures: the size and pixels of out are overwritten before in is
// read. The rows of in have to be packed, width * 4 bytes each.
long qti_picture_scale(const QtiPicture &in, long width, long height, QtiPicture &out)
{
    const AvCalls &a = av();
    if (!a.loaded)
        return -1;
    if (!qti_size_allowed(width, height) || !qti_size_allowed(in.width, in.height))
        return QTI_ERR_MEMORY;
    // The channel order does not matter to the scaler, only that alpha is one of the four.
    SwsContext *sws = a.sws_getContext((int)in.width, (int)in.height, AV_PIX_FMT_BGRA, (int)width, (int)height,
                                       AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws)
        return -1;
    out.width = width;
    out.height = height;
    out.has_alpha = in.has_alpha;
    out.pixels.assign((size_t)width * height * 4, 0);
    const uint8_t *src[4] = {in.pixels.data(), nullptr, nullptr, nullptr};
    int sstride[4] = {(int)in.width * 4, 0, 0, 0};
    uint8_t *dst[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
    int dstride[4] = {(int)width * 4, 0, 0, 0};
    a.sws_scale(sws, src, sstride, 0, (int)in.height, dst, dstride);
    a.sws_freeContext(sws);
    return 0;
}
