// Compressed patcher text: a patcher's JSON text compressed with zlib and
// written as plain ASCII lines between two marker lines inside HTML pre and
// code tags, so that it survives mail and web pages. Copy-compressed puts
// it on the clipboard; pasting and opening recognise and unpack it. Any
// thread.
#pragma once

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/types.h"

// The longest text unpacked: 64 MiB.
#define COMPRESSION_MAXTEXT (64L * 1024 * 1024)
// Past the first COMPRESSION_FREETEXT bytes (8 MiB), a text may unpack to at
// most COMPRESSION_MAXRATIO times its packed bytes. A patcher's text packs
// to a tenth of its size or so, a run of copies of one box to a few
// hundredths; a text made to unpack into a flood packs a thousand to one.
#define COMPRESSION_FREETEXT (8L * 1024 * 1024)
#define COMPRESSION_MAXRATIO 100

// Writes the compressed patcher text of length bytes of text into h (resized
// to the text and a zero byte). 0, or -1 without a handle or memory.
ZUN_EXTERN t_err compression_compressjson(const char *text, long length, t_handle h);
// Unpacks compressed patcher text found in the bytes into h: the unpacked
// text and a zero byte. 0; -1 when there is no begin marker (h untouched),
// when the encoded data is damaged or shorter than its byte count, when the
// zlib stream is damaged or unfinished, when the text would unpack beyond
// COMPRESSION_MAXTEXT or past COMPRESSION_FREETEXT beyond COMPRESSION_MAXRATIO
// times its packed bytes, or without memory. Failures other than a missing
// marker are posted to the console. The text is unpacked straight into h.
ZUN_EXTERN t_err compression_decompressjson(const char *text, long length, t_handle h);
// 1 when the bytes hold the begin marker (before the last 38 bytes), else 0.
ZUN_EXTERN long compression_istextcompressedjson(const char *text, long length);
