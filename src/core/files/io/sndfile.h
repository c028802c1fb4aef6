// Sound-file headers: where the samples of an AIFF, AIFC, AU (".snd"), WAVE or
// Sound Designer II file start, how many bytes there are, at what rate, in how
// many channels, how wide, in which byte order and compression; and headers
// written before recorded data. Audio plug-ins call them; headers are outside
// input, so every size and offset is checked against the file before use.
// Any thread, on files of its own.
#pragma once

#include "core/kernel/base/types.h"
#include "core/files/io/sysfile.h"
#include "core/files/paths/path.h"

// What a reader found (field order is part of the plug-in interface).
struct _sndfileinfo {
    int32_t sr;            // samples per second (a fractional rate truncated)
    int32_t length;        // bytes of sample data
    int32_t sampsize;      // bytes per sample of one channel
    t_fourcc filetype;     // the type the file was read as
    t_fourcc comptype;     // 'NONE', 'NSNU', 'ULAW', 'ALAW', 'FL32', 'FL64' or '????'
    int32_t reserved;      // not written
    char name[132];        // the file name, cut to 131 characters
    int32_t nchans;        // channels
    int32_t frames;        // length / framesize
    char *inst;            // AIFF: a copy of the "INST" chunk (the caller frees it), or null
    char *marker;          // AIFF: a copy of the "MARK" chunk (the caller frees it), or null
    int32_t framesize;     // sampsize * nchans
    int32_t offset;        // file position of the first sample
    char bigendian;        // 1 when samples are big-endian
};
typedef struct _sndfileinfo t_sndfileinfo;

// Reads the header of the file (type 0: found first, and stored in *type)
// into *info; 0, -1 for an unusable header or unknown type, or a file error.
ZUN_EXTERN long sndfile_info(const char *name, short path, t_fourcc *type, t_sndfileinfo *info);
ZUN_EXTERN long soundfile_info(const char *name, short path, t_fourcc *type, t_sndfileinfo *info);
// Writes a header at the file's position: 'AIFF' (AIFC unless the
// compression is 'NONE'), 'ULAW' (AU) or 'WAVE'; 0, -1 for another type, or
// a file error.
ZUN_EXTERN long sndfile_writeheader(t_filehandle f, t_fourcc type, long databytes, long chans, long sampsize,
                                    long rate, t_fourcc comptype);

// The readers of each format over an open file: 0 or -1. aiff_parse copies
// the "INST" and "MARK" chunks into *inst and *marker when they are not null.
ZUN_EXTERN long aiff_parse(t_filehandle f, t_sndfileinfo *info, char **inst, char **marker);
ZUN_EXTERN long au_parse(t_filehandle f, t_sndfileinfo *info);
ZUN_EXTERN long wave_parse(t_filehandle f, t_sndfileinfo *info);
// The writers of each format; 0 or a file error.
ZUN_EXTERN long sf_aiff_writeheader(t_filehandle f, long databytes, long chans, long sampsize, long rate,
                                    t_fourcc comptype);
ZUN_EXTERN long sf_au_writeheader(t_filehandle f, long databytes, long chans, long sampsize, long rate,
                                  t_fourcc comptype);
ZUN_EXTERN long sf_wave_writeheader(t_filehandle f, long databytes, long chans, long sampsize, long rate,
                                    t_fourcc comptype);
// An 80-bit extended number of an AIFF header as a double; the greatest
// exponent gives +-1, never an infinity.
ZUN_EXTERN double aiff_extended80ToDouble(const unsigned char *bytes);
