// The picture importer beside the libraries it stands on, in one run: a
// movie's frame at 1 s through qtimage_open, beside the same open, seek to
// the key frame before, decode and conversion written straight on libav; a
// 1024 x 1024 PNG through the picture importer (which reads stills with the
// image importer), beside gdk_pixbuf_new_from_file.
// The media are made by ffmpeg at the start (the benchmarks are skipped
// without it). Instructions of one import each:
//   valgrind --tool=callgrind --toggle-collect='*movie_through_qtimage*' build/bench/qtimage_bench --benchmark_filter=MovieFrameQtimage --benchmark_min_time=0.001
//   valgrind --tool=callgrind --toggle-collect='*movie_through_libav*' build/bench/qtimage_bench --benchmark_filter=MovieFrameLibav --benchmark_min_time=0.001
// and the same with '*png_through_importer*' (PngImporter) and
// '*png_through_pixbuf*' (PngPixbuf).
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/paths/path.h"
#include "jpatcherlib/graphics/images/qtimage.h"

namespace {

// testsrc2 at 320 x 240, 25 frames a second, 2 s, H.264 in MP4, and a
// 1024 x 1024 PNG, made once in the run's private home.
struct Media {
    std::string folder = std::string(getenv("HOME")) + "/qtimage-bench";
    short path = 0;
    bool ready = false;
    Media()
    {
        std::filesystem::create_directories(folder);
        const std::string src = "ffmpeg -y -loglevel error -f lavfi -i testsrc2=size=";
        ready = std::system((src + "320x240:rate=25:duration=2 -c:v libx264 -pix_fmt yuv420p '" + folder
                             + "/clip.mp4' >/dev/null 2>&1")
                                .c_str())
                    == 0
                && std::system((src + "1024x1024 -frames:v 1 '" + folder + "/big.png' >/dev/null 2>&1").c_str()) == 0;
        char name[MAX_FILENAME_CHARS];
        path_frompathname(folder.c_str(), &path, name);
    }
};

Media &media()
{
    static Media m;
    return m;
}

__attribute__((noinline)) long movie_through_qtimage(short path, t_qti_extra *extra)
{
    t_sketch_native_image *world = nullptr;
    long err = qtimage_open("clip.mp4", path, &world, extra);
    sketch_native_image_free(world);
    return err;
}

// The same frame written straight on libav: the first frame at or after 1 s,
// found from the key frame before it, converted to BGRA at its own size.
__attribute__((noinline)) long movie_through_libav(const char *file)
{
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, file, nullptr, nullptr) < 0)
        return -1;
    long result = -1;
    AVCodecContext *codec = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    int stream = -1;
    const AVCodec *decoder = nullptr;
    if (avformat_find_stream_info(format, nullptr) >= 0
        && (stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0)) >= 0
        && (codec = avcodec_alloc_context3(decoder))
        && avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0
        && avcodec_open2(codec, decoder, nullptr) >= 0) {
        AVRational tb = format->streams[stream]->time_base;
        int64_t target = av_rescale_q(1000, AVRational{1, 1000}, tb);
        av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD);
        bool found = false;
        while (!found && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0)
                while (!found && avcodec_receive_frame(codec, frame) >= 0)
                    found = frame->best_effort_timestamp >= target;
            av_packet_unref(packet);
        }
        if (found) {
            std::vector<uint8_t> bgra((size_t)frame->width * frame->height * 4);
            SwsContext *sws = sws_getContext(frame->width, frame->height, (AVPixelFormat)frame->format, frame->width,
                                             frame->height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
            uint8_t *planes[1] = {bgra.data()};
            int strides[1] = {frame->width * 4};
            if (sws && sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides) > 0)
                result = 0;
            sws_freeContext(sws);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return result;
}

__attribute__((noinline)) bool png_through_importer(short path)
{
    t_sketch_native_image *world = nullptr;
    long err = qtimage_open("big.png", path, &world, nullptr);
    sketch_native_image_free(world);
    return err == 0;
}

__attribute__((noinline)) bool png_through_pixbuf(const char *file)
{
    GdkPixbuf *p = gdk_pixbuf_new_from_file(file, nullptr);
    if (p)
        g_object_unref(p);
    return p != nullptr;
}

void Qtimage_MovieFrameQtimage(benchmark::State &state)
{
    if (!media().ready)
        return state.SkipWithError("ffmpeg is not installed");
    t_qti_extra *extra = qti_extra_new();
    qti_extra_time_set(extra, 1000);
    qti_extra_pixelformat_set(extra, QTI_PIXELFORMAT_BGRA);
    for (auto _ : state)
        if (movie_through_qtimage(media().path, extra) != 0)
            state.SkipWithError("the movie did not open");
    qti_extra_free(extra);
}
BENCHMARK(Qtimage_MovieFrameQtimage)->Unit(benchmark::kMillisecond);

void Qtimage_MovieFrameLibav(benchmark::State &state)
{
    if (!media().ready)
        return state.SkipWithError("ffmpeg is not installed");
    std::string file = media().folder + "/clip.mp4";
    for (auto _ : state)
        if (movie_through_libav(file.c_str()) != 0)
            state.SkipWithError("the movie did not open");
}
BENCHMARK(Qtimage_MovieFrameLibav)->Unit(benchmark::kMillisecond);

void Qtimage_PngImporter(benchmark::State &state)
{
    if (!media().ready)
        return state.SkipWithError("ffmpeg is not installed");
    for (auto _ : state)
        if (!png_through_importer(media().path))
            state.SkipWithError("the picture did not open");
}
BENCHMARK(Qtimage_PngImporter)->Unit(benchmark::kMillisecond);

void Qtimage_PngPixbuf(benchmark::State &state)
{
    if (!media().ready)
        return state.SkipWithError("ffmpeg is not installed");
    std::string file = media().folder + "/big.png";
    for (auto _ : state)
        if (!png_through_pixbuf(file.c_str()))
            state.SkipWithError("the picture did not open");
}
BENCHMARK(Qtimage_PngPixbuf)->Unit(benchmark::kMillisecond);

}   // namespace
