// Binary blobs: the alphabet and bit packing, dictionary round trips, the
// JSON form, and damaged blobs refused.
#include <gtest/gtest.h>

#include <string>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/data/binarydata.h"
#include "core/kernel/containers/jsonwriter.h"

namespace {

std::string encoded(const std::string &bytes)
{
    // The buffer gets one character more than the encoded length, and pop_back drops it again.
    // Left in place, that zero would count as part of the std::string and every comparison would
    // fail.
    std::string text((size_t)binarydata_encodedlength((long)bytes.size()) + 1, '\0');
    binarydata_encode(bytes.data(), (long)bytes.size(), text.data());
    text.pop_back();
    return text;
}

// A blob array of count, "bin" and the text; freed by the caller.
t_atomarray *blob(long count, const char *text)
{
    t_atom av[3];
    atom_setlong(av, count);
    atom_setsym(av + 1, gensym("bin"));
    atom_setobj(av + 2, string_new(text));
    t_atomarray *a = atomarray_new(3, av);
    // With this flag, freeing the array also frees the string object in its third atom, so callers
    // need only one object_free.
    atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
    return a;
}

// The dictionary as JSON text.
std::string json_of(t_dictionary *d)
{
    t_object *writer = jsonwriter_new();
    EXPECT_EQ(jsonwriter_writedictionary(writer, (t_object *)d), ERR_NONE);
    t_handle h = nullptr;
    jsonwriter_getoutput(writer, &h);
    // Both the handle and what it points to are tested, so a writer without output gives an empty
    // text.
    std::string out = h && *h ? *h : "";
    object_free(writer);
    return out;
}

} // namespace

// Each character carries six bits, so n bytes need 8n/6 characters, rounded up: 1, 2 and 3 bytes
// give 2, 3 and 4. No padding is added. "a" and "ab" share their first character, which depends on
// the first byte alone, and differ in the second, which also takes bits from the next byte.
TEST(BinaryData, PackingOfKnownBytes)
{
    struct {
        std::string bytes;
        std::string text;
    } cases[] = {{"abc", "gI1X"}, {"a", "gA"}, {"ab", "gIF"}, {"", ""}};
    for (auto &c : cases)
        EXPECT_EQ(encoded(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(binarydata_encodedlength(1), 2);
    EXPECT_EQ(binarydata_encodedlength(2), 3);
    EXPECT_EQ(binarydata_encodedlength(3), 4);
}

TEST(BinaryData, BlobsRoundTripThroughDictionariesAndJson)
{
    std::string bytes;
    // 37 is odd, so the first 256 steps pass through every byte value once, zero bytes included.
    // At i = 7, for example, 259 wraps to 3. The 300 bytes pack into 400 characters.
    for (int i = 0; i < 300; i++)
        bytes += (char)(i * 37);
    t_dictionary *d = dictionary_new();
    ASSERT_EQ(binarydata_appendtodictionary(bytes.data(), (long)bytes.size(), gensym("preview_image"),
                                            gensym("png"), d),
              0);
    // Through JSON text and back.
    std::string json = json_of(d);
    t_dictionary *read = dictionary_new();
    ASSERT_EQ(dictionary_deserializeblob(read, (long)json.size(), json.c_str()), ERR_NONE);

    t_object *array = nullptr;
    ASSERT_EQ(dictionary_getatomarray(read, gensym("preview_image"), &array), ERR_NONE);
    char *data = nullptr;
    long size = 0;
    t_symbol *type = nullptr;
    ASSERT_EQ(atomarray_decodebinarydata((t_atomarray *)array, &data, &size, &type), 0);
    EXPECT_EQ(std::string(data, (size_t)size), bytes);
    EXPECT_EQ(type, gensym("png"));
    // The decoded bytes are a separate block that the caller frees, while the array still belongs
    // to the dictionary and goes with it.
    sysmem_freeptr(data);
    object_free(read);
    object_free(d);

    // The writer's form of a small blob.
    d = dictionary_new();
    binarydata_appendtodictionary("abc", 3, gensym("b"), gensym("png"), d);
    json = json_of(d);
    EXPECT_NE(json.find("[ 3, \"png\", \"gI1X\" ]"), std::string::npos) << json;
    object_free(d);
}

// Three bytes need four characters, so "gI1" is one short, while the eight characters of the
// second case are more than enough and the surplus is ignored.
TEST(BinaryData, DamagedBlobsAreRefused)
{
    struct {
        long count;
        const char *text;
        bool ok;
        const char *why;
    } cases[] = {
        {3, "gI1X", true, "whole"},
        {3, "gI1XAAAA", true, "longer text: extra bits ignored"},
        {3, "gI1", false, "shorter than its count"},
        {1000000000, "gI1X", false, "a count far beyond the text"},
        {BINARYDATA_MAXBYTES + 1, "gI1X", false, "beyond the cap"},
        {0, "", false, "no bytes"},
        {-5, "gI1X", false, "negative count"},
        {3, "gI*X", false, "outside the alphabet"},
    };
    for (auto &c : cases) {
        t_atomarray *a = blob(c.count, c.text);
        // The outputs start with values that a refusal must overwrite. Had they started as null
        // and 0, a decoder that left them untouched would pass unnoticed.
        char *data = (char *)1;
        long size = -1;
        t_symbol *type = gensym("x");
        t_err err = atomarray_decodebinarydata(a, &data, &size, &type);
        EXPECT_EQ(err == 0, c.ok) << c.why;
        if (err == 0) {
            EXPECT_EQ(std::string(data, 3), "abc") << c.why;
        } else {
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(size, 0);
            EXPECT_EQ(type, nullptr);
        }
        sysmem_freeptr(err == 0 ? data : nullptr);
        object_free(a);
    }
    char *data = nullptr;
    long size = 0;
    // A missing array is an error too, here with no place given for the type.
    EXPECT_NE(atomarray_decodebinarydata(nullptr, &data, &size, nullptr), 0);
}
