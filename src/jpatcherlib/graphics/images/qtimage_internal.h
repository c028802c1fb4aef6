// What the picture importer's files share: a decoded picture, the movie
// reader over FFmpeg (over a file or bytes in memory, for the fuzz target)
// and the still reader over the platform's importer. Not offered to
// plug-ins; may change. C++ only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Pictures above these are refused before anything is allocated for them.
constexpr long k_qti_max_side = 16384;
constexpr long long k_qti_max_bytes = 256LL << 20;

// True when a picture of that size may be decoded.
inline bool qti_size_allowed(long width, long height)
{
    return width >= 1 && height >= 1 && width <= k_qti_max_side && height <= k_qti_max_side
           && (long long)width * height * 4 <= k_qti_max_bytes;
}

// A decoded picture: rows top first, 4 bytes a pixel, tightly packed, in the
// pixel format asked for (alpha first for 32, last for 'BGRA'), alpha not
// premultiplied.
struct QtiPicture {
    long width = 0, height = 0;
    std::vector<uint8_t> pixels;
    bool has_alpha = false;   // the source carries an alpha channel (a 32-bit track)
};

// What a movie reader is asked for.
struct QtiMovieRequest {
    double ms = 0;              // the time, clamped to the movie's length
    long width = 0, height = 0; // the size to scale to; 0: the natural size
    bool alpha_first = true;    // pixel format 32, else 'BGRA'
};

// 1 when FFmpeg's libraries are loaded (loading them on the first call), 2 when they cannot be.
long qti_movie_state(void);
// The natural size of the movie file's first video stream; 0 or an error code.
long qti_movie_size(const std::string &path, long *width, long *height);
// Decodes the first frame at or after the time (the last frame when none
// is); 0 or an error code (QTI_ERR_MEMORY for memory).
long qti_movie_frame(const std::string &path, const QtiMovieRequest &request, QtiPicture &out);
// The same over bytes in memory, for the fuzz target.
long qti_movie_frame_from_memory(const uint8_t *data, size_t size, const QtiMovieRequest &request, QtiPicture &out);

// True when the platform's importer knows the file as a still, with its size.
bool qti_still_info(const std::string &path, long *width, long *height);
// Decodes the still at its natural size; 0 or an error code.
long qti_still_read(const std::string &path, bool alpha_first, QtiPicture &out);
// The same over bytes in memory, for the fuzz target.
long qti_still_read_memory(const uint8_t *data, size_t size, bool alpha_first, QtiPicture &out);

// Scales a picture to the size (FFmpeg's bicubic scaler); 0 or an error code.
long qti_picture_scale(const QtiPicture &in, long width, long height, QtiPicture &out);
