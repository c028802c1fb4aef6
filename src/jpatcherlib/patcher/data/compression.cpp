// Compressed patcher text: zlib at level 9, packed with the blob alphabet
// ("count." then the packed bytes), cut into lines of 60 characters between
// marker lines. The clipboard and the edit controller's copy-compressed
// call these.
#include "jpatcherlib/patcher/data/compression.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/kernel/base/post.h"
#include "jpatcherlib/patcher/data/binarydata.h"

namespace {

constexpr char k_begin[] = "----------begin_zun5_patcher----------";
constexpr char k_end[] = "-----------end_zun5_patcher-----------";
constexpr long k_marker = 38;
constexpr long k_linelength = 60;

// The position just after the begin marker, or -1: the marker must start
// before a zero byte and before length - 38.
long find_begin(const char *text, long length)
{
    if (!text)
        return -1;
    for (long i = 0; i < length - k_marker; i++) {
        if (!text[i])
            return -1;
        if (text[i] == '-' && std::memcmp(text + i, k_begin, k_marker) == 0)
            return i + k_marker;
    }
    return -1;
}

bool fill_handle(t_handle h, const std::string &text)
{
    if (sysmem_resizehandle(h, (long)text.size() + 1) != 0)
        return false;
    std::memcpy(*h, text.data(), text.size());
    (*h)[text.size()] = 0;
    return true;
}

t_err damaged(const char *why)
{
    zun::error("compressed patcher text: %s", why);
    return ERR_GENERIC;
}

// Why a text that has unpacked to that many bytes so far may not go on, or null.
const char *too_much(long unpacked, long packed)
{
    if (unpacked > COMPRESSION_MAXTEXT)
        return "the text unpacks beyond 64 MiB";
    if (unpacked > COMPRESSION_FREETEXT && unpacked / COMPRESSION_MAXRATIO > packed)
        return "the text unpacks beyond 100 times its packed size";
    return nullptr;
}

// Unpacks the zlib stream straight into h, which grows as the text does,
// and ends it with a zero byte: no other copy of the text is made.
t_err inflate_into(std::vector<Bytef> &packed, t_handle h)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return ERR_GENERIC;
    z.next_in = packed.data();
    z.avail_in = (uInt)packed.size();
    long room = std::clamp<long>((long)packed.size() * 4, 32768, COMPRESSION_FREETEXT);
    long used = 0;
    int result = Z_OK;
    const char *refused = nullptr;
    while (!refused && result == Z_OK) {
        if (used == room)
            room = std::min<long>(room * 2, COMPRESSION_MAXTEXT + 1);
        if (sysmem_handlesize(h) < room + 1 && sysmem_resizehandle(h, room + 1) != 0) {
            refused = "no memory to unpack the text";
            break;
        }
        z.next_out = (Bytef *)(*h + used);
        z.avail_out = (uInt)(room - used);
        result = inflate(&z, Z_NO_FLUSH);
        used = room - (long)z.avail_out;
        refused = too_much(used, (long)packed.size());
    }
    inflateEnd(&z);
    if (refused || result != Z_STREAM_END) {
        sysmem_resizehandle(h, 0);
        return damaged(refused ? refused : "the zlib stream is damaged or cut short");
    }
    sysmem_resizehandle(h, used + 1);
    (*h)[used] = 0;
    return ERR_NONE;
}

} // namespace

t_err compression_compressjson(const char *text, long length, t_handle h)
{
    if (!h || length < 0 || (length > 0 && !text))
        return ERR_GENERIC;
    uLongf room = compressBound((uLong)length);
    std::vector<Bytef> packed(room);
    if (compress2(packed.data(), &room, (const Bytef *)text, (uLong)length, 9) != Z_OK)
        return ERR_GENERIC;
    std::string encoded = std::to_string((long)room) + ".";
    std::string chars((size_t)binarydata_encodedlength((long)room) + 1, '\0');
    binarydata_encode(packed.data(), (long)room, chars.data());
    chars.pop_back();
    encoded += chars;

    std::string out = "<pre><code>\r";
    out.reserve(encoded.size() + encoded.size() / k_linelength + 128);
    out += k_begin;
    out += '\r';
    for (size_t i = 0; i < encoded.size(); i += k_linelength) {
        out.append(encoded, i, k_linelength);
        out += '\r';
    }
    out += k_end;
    out += "\r</code></pre>\r";
    return fill_handle(h, out) ? ERR_NONE : ERR_GENERIC;
}

long compression_istextcompressedjson(const char *text, long length)
{
    return find_begin(text, length) >= 0 ? 1 : 0;
}

t_err compression_decompressjson(const char *text, long length, t_handle h)
{
    long start = find_begin(text, length);
    if (start < 0 || !h)
        return ERR_GENERIC;
    // Only the alphabet counts: line breaks, indents and quoting marks that
    // mail added are skipped.
    std::string kept;
    for (long i = start; i < length - k_marker && text[i]; i++) {
        if (text[i] == '-' && std::memcmp(text + i, k_end, k_marker) == 0)
            break;
        if (binarydata_isalphabet(text[i]))
            kept += text[i];
    }
    size_t dot = kept.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 10)
        return damaged("no byte count");
    long count = 0;
    for (size_t i = 0; i < dot; i++) {
        if (kept[i] < '0' || kept[i] > '9')
            return damaged("no byte count");
        count = count * 10 + (kept[i] - '0');
    }
    long chars = (long)(kept.size() - dot - 1);
    if (count <= 0 || count > COMPRESSION_MAXTEXT || chars < binarydata_encodedlength(count))
        return damaged("the data is shorter than its byte count");
    std::vector<Bytef> packed((size_t)count);
    if (binarydata_decode(kept.data() + dot + 1, chars, packed.data(), count) != ERR_NONE)
        return damaged("bad character");
    std::string().swap(kept);
    return inflate_into(packed, h);
}
