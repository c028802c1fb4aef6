// The picture importer's decoders over bytes in memory, with the decoded
// picture they give: for the runtime's fuzz targets, which feed them
// arbitrary bytes without files. Not offered to plug-ins; may change. C++
// only.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The first frame at or after the time (the last frame when none is) of
// the movie held in the bytes; 0 or an error code (QTI_ERR_MEMORY for
// memory).
long qti_movie_frame_from_memory(const uint8_t *data, size_t size, const QtiMovieRequest &request, QtiPicture &out);
// The still held in the bytes at its natural size; 0 or an error code.
long qti_still_read_memory(const uint8_t *data, size_t size, bool alpha_first, QtiPicture &out);
