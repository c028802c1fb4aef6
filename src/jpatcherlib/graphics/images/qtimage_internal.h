// What the picture importer's files share: the movie reader over FFmpeg
// and the still reader over the platform's importer, over files (their
// readers over bytes in memory and the decoded picture are in
// qtimage_runtime.h). Not offered to plug-ins; may change. C++ only.
#pragma once

#include <string>

#include "jpatcherlib/graphics/images/qtimage_runtime.h"

// 1 when FFmpeg's libraries are loaded (loading them on the first call), 2 when they cannot be.
long qti_movie_state(void);
// The natural size of the movie file's first video stream; 0 or an error code.
long qti_movie_size(const std::string &path, long *width, long *height);
// Decodes the first frame at or after the time (the last frame when none
// is); 0 or an error code (QTI_ERR_MEMORY for memory).
long qti_movie_frame(const std::string &path, const QtiMovieRequest &request, QtiPicture &out);

// True when the platform's importer knows the file as a still, with its size.
bool qti_still_info(const std::string &path, long *width, long *height);
// Decodes the still at its natural size; 0 or an error code.
long qti_still_read(const std::string &path, bool alpha_first, QtiPicture &out);

// Scales a picture to the size (FFmpeg's bicubic scaler); 0 or an error code.
long qti_picture_scale(const QtiPicture &in, long width, long height, QtiPicture &out);
