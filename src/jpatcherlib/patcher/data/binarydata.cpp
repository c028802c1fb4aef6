// Binary blobs in dictionaries and the 64-character bit packing they share
// with compressed patcher text. Prototype files keep their preview images
// this way; plug-ins reach the two blob calls through the API table.
#include "jpatcherlib/patcher/data/binarydata.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Packs bytes into printable characters, six bits apiece with the lowest bits first, and unpacks
// them again. In a dictionary the blob is an atom array of byte count, type and string:
// binarydata_appendtodictionary builds it around binarydata_encode, and atomarray_decodebinarydata
// checks it before calling binarydata_decode. Both directions take a character's position in this
// alphabet as its value, so reordering it would make stored text decode to other bytes.
constexpr char k_alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

// Character to value; 255 for a character outside the alphabet.
const std::array<uint8_t, 256> &decoding_table()
{
    // Filled on the first call; the language runs this initialiser once even when threads race to
    // it, and the table is only read afterwards.
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        t.fill(255);
        // Stops at 64, so the literal's closing zero byte gets no value.
        for (int i = 0; i < 64; i++)
            t[(unsigned char)k_alphabet[i]] = (uint8_t)i;
        return t;
    }();
    return table;
}

} // namespace

long binarydata_encodedlength(long size)
{
    // Rounds 8 * size bits up to whole characters: 1 byte gives 13 / 6 = 2, 3 bytes give 29 / 6 =
    // 4.
    return size > 0 ? (8 * size + 5) / 6 : 0;
}

long binarydata_isalphabet(char c)
{
    return decoding_table()[(unsigned char)c] != 255 ? 1 : 0;
}

void binarydata_encode(const void *data, long size, char *text)
{
    const auto *bytes = (const uint8_t *)data;
    long n = binarydata_encodedlength(size);
    for (long i = 0; i < n; i++) {
        long bit = 6 * i;
        long byte = bit / 8;
        int shift = (int)(bit % 8);
        unsigned value = (unsigned)bytes[byte] >> shift;
        // A shift above 2 leaves fewer than six bits in this byte, so the rest come from the next
        // one. The single byte 0xFF gives 63, then 255 >> 6 = 3, hence "+C"; without a next byte
        // the missing bits stay zero.
        if (shift > 2 && byte + 1 < size)
            value |= (unsigned)bytes[byte + 1] << (8 - shift);
        text[i] = k_alphabet[value & 63];
    }
    text[n] = 0;
}

t_err binarydata_decode(const char *text, long length, void *data, long size)
{
    auto *bytes = (uint8_t *)data;
    // The loop ORs bits in, so the block has to start at zero.
    std::memset(bytes, 0, (size_t)size);
    const auto &table = decoding_table();
    for (long i = 0; i < length; i++) {
        uint8_t value = table[(unsigned char)text[i]];
        if (value == 255)
            return ERR_GENERIC;
        long bit = 6 * i;
        long byte = bit / 8;
        int shift = (int)(bit % 8);
        // Characters beyond the block are still checked against the alphabet; just their bits are
        // dropped.
        if (byte < size)
            bytes[byte] |= (uint8_t)(value << shift);
        if (shift > 2 && byte + 1 < size)
            bytes[byte + 1] |= (uint8_t)(value >> (8 - shift));
    }
    return ERR_NONE;
}

t_err binarydata_appendtodictionary(const void *data, long size, t_symbol *key, t_symbol *type, t_dictionary *d)
{
    if (!d || !key || size < 0 || (size > 0 && !data))
        return ERR_GENERIC;
    long n = binarydata_encodedlength(size);
    auto *text = (char *)sysmem_newptr(n + 1);
    t_string *s = text ? string_new("") : nullptr;
    if (!s) {
        sysmem_freeptr(text);
        return ERR_GENERIC;
    }
    binarydata_encode(data, size, text);
    // The string holds the buffer from here on, so the failure path below frees s and not text.
    string_setptr(s, text);
    t_atom av[3];
    atom_setlong(av, size);
    atom_setsym(av + 1, type ? type : gensym(""));
    atom_setobj(av + 2, s);
    t_atomarray *array = atomarray_new(3, av);
    if (!array || atomarray_getsize(array) != 3) {
        if (array)
            object_free(array);
        object_free(s);
        return ERR_GENERIC;
    }
    // Set once the array is known to be complete: with the flag on earlier, the failure path would
    // free s twice.
    atomarray_flags(array, ATOMARRAY_FLAG_FREECHILDREN);
    // The old entry goes after the new array is built, so a failure up to here leaves it in place.
    dictionary_deleteentry(d, key);
    return dictionary_appendatomarray(d, key, (t_object *)array);
}

t_err atomarray_decodebinarydata(t_atomarray *array, char **data, long *size, t_symbol **type)
{
    if (!data || !size || !type)
        return ERR_GENERIC;
    *data = nullptr;
    *size = 0;
    *type = nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    if (!array || atomarray_getatoms(array, &ac, &av) != ERR_NONE || ac < 3 || av[0].a_type != ATOMTYPE_LONG ||
        av[2].a_type != ATOMTYPE_OBJECT || !av[2].a_w.w_obj || object_classname(av[2].a_w.w_obj) != gensym("string"))
        return ERR_GENERIC;
    t_atom_long count = atom_getlong(av);
    const char *text = string_getptr((t_string *)av[2].a_w.w_obj);
    // Zero is refused too, so success means a block of at least one byte. The upper bound is
    // tested before count is narrowed to long.
    if (count <= 0 || count > BINARYDATA_MAXBYTES || !text)
        return ERR_GENERIC;
    // The count comes from the file: a text too short to hold that many
    // bytes is damaged, and must not size a block beyond what it carries.
    long length = (long)std::strlen(text);
    if (length < binarydata_encodedlength((long)count))
        return ERR_GENERIC;
    auto *block = (char *)sysmem_newptrclear((long)count);
    if (!block)
        return ERR_GENERIC;
    if (binarydata_decode(text, length, block, (long)count) != ERR_NONE) {
        sysmem_freeptr(block);
        return ERR_GENERIC;
    }
    *data = block;
    *size = (long)count;
    // Read from a JSON file, the type is a string rather than a symbol.
    t_object *typetext = av[1].a_type == ATOMTYPE_OBJECT ? av[1].a_w.w_obj : nullptr;
    if (typetext && object_classname(typetext) == gensym("string"))
        *type = gensym(string_getptr((t_string *)typetext));
    else
        *type = atom_getsym(av + 1);
    return ERR_NONE;
}
