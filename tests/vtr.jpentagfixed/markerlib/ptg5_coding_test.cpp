// The marker codebook: the stored list against its greedy rule and
// distance runs, the syndrome table, the codebook sizes with the four
// numbers taken out, encoding, and decoding with one correction.
#include "vtr.jpentagfixed/markerlib/ptg5_coding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "vtr.jpentagfixed/markerlib/ptglfsr.h"

using namespace nmspce_ptg5;

namespace {

// Selects the 48-entry codebook again after a test that chose another one.
class Ptg5Coding : public testing::Test {
protected:
    // The codebook choice outlives a test, so it is set on the way in as well as on the way out.
    void SetUp() override { init_ptg5_coding(0); }
    void TearDown() override { init_ptg5_coding(0); }
};

// The code of any txid, straight from the two polynomials.
std::string code_of_txid(int txid)
{
    // The 8 digits of the masked txid grow to 20 after the 13-digit factor and to 25 after the
    // 6-digit one, so each buffer has room for its string and terminator.
    char bits[16], masked[16], checked[32], code[32];
    ptglfsr_decimal_to_binary_string(txid, 8, bits);
    ptglfsr_add(bits, "00000101", masked);
    ptglfsr_multiply(masked, "1101010001011", checked);
    ptglfsr_multiply(checked, "101001", code);
    return code;
}

std::string quarter_turn(const std::string &c)
{
    std::string out(25, '0');
    // The right column, read downwards, becomes the top row: out[0] takes c[4] and out[1] takes
    // c[9], a counterclockwise turn of the 5 x 5 grid.
    for (int r = 0; r < 5; ++r)
        for (int col = 0; col < 5; ++col)
            out[size_t(r * 5 + col)] = c[size_t(col * 5 + 4 - r)];
    return out;
}

int distance(const std::string &a, const std::string &b)
{
    int d = 0;
    for (size_t i = 0; i < a.size(); ++i)
        d += a[i] != b[i];
    return d;
}

// The least distance of any rotation of a to b.
int rotated_distance(const std::string &a, const std::string &b)
{
    // 25 is the largest distance two codes can have. Turning only one of them is enough, since
    // turning both alike leaves their distance unchanged.
    int best = 25;
    std::string turned = a;
    for (int k = 0; k < 4; ++k, turned = quarter_turn(turned))
        best = std::min(best, distance(turned, b));
    return best;
}

std::string encoded(int marker_number)
{
    // If encoding fails, the text returned is no valid code, so the caller's comparison fails too.
    char code[32] = "untouched";
    EXPECT_EQ(ptg5_encode(marker_number, code), 0) << marker_number;
    return code;
}

int decoded(std::string code, unsigned char *corrected = nullptr)
{
    // 9 is neither of the expected flag values 0 and 1, so a flag left unwritten shows. The code
    // is taken by value because decoding may correct it in place.
    unsigned char flag = 9;
    int n = ptg5_decode(code.data(), &flag);
    if (corrected)
        *corrected = flag;
    return n;
}

} // namespace

TEST_F(Ptg5Coding, TheListFollowsItsGreedyRuleAndDistanceRuns)
{
    std::array<std::string, 256> codes;
    for (int t = 0; t < 256; ++t)
        codes[size_t(t)] = code_of_txid(t);
    std::vector<int> least(256, 25);
    std::vector<bool> listed(256, false);
    // Txid 5 equals the mask 00000101, so its masked value is zero and its code is 25 zeros.
    // Marking it as listed keeps it out, which leaves 255 entries.
    listed[5] = true;
    int next = 123;
    for (int k = 0; k < 255; ++k) {
        ASSERT_EQ(pentag_recommended[k], next) << "entry " << k;
        EXPECT_EQ(pentag_recommended_hd[k], least[size_t(next)]) << "entry " << k;
        listed[size_t(next)] = true;
        // Only the newest entry needs comparing, because least already holds the minimum over the
        // earlier ones.
        for (int t = 0; t < 256; ++t)
            if (!listed[size_t(t)])
                least[size_t(t)] = std::min(least[size_t(t)], rotated_distance(codes[size_t(t)], codes[size_t(next)]));
        next = -1;
        // The next entry is the txid farthest from everything listed. The strict comparison gives
        // ties to the lowest txid; after the last entry next stays -1 and is not used.
        for (int t = 0; t < 256; ++t)
            if (!listed[size_t(t)] && (next < 0 || least[size_t(t)] > least[size_t(next)]))
                next = t;
    }
    // Each pair is the last index of a run, inclusive, and its distance: {7, 10} covers entries 4
    // to 7. The runs ending at 47, 82, 161 and 209 match the codebook sizes 48, 83, 162 and 210.
    const std::pair<int, int> runs[] = {{0, 25}, {1, 14}, {2, 12}, {3, 11}, {7, 10}, {13, 9}, {47, 8},
                                        {82, 7}, {161, 6}, {209, 5}, {250, 4}, {253, 3}, {254, 2}};
    int k = 0;
    for (auto [last, d] : runs)
        for (; k <= last; ++k)
            EXPECT_EQ(pentag_recommended_hd[k], d) << "entry " << k;
}

TEST_F(Ptg5Coding, SyndromeTableMapsRemaindersToPositions)
{
    // Positions 1 to 24 appear once each. The other eight entries hold 0, which is also a valid
    // position, so a 0 here does not by itself tell which case applies.
    const int expected[32] = {0, 24, 23, 6,  22, 19, 5,  13, 0, 21, 0,  18, 16, 4,  1,  12,
                              0, 7,  20, 14, 0,  0,  17, 2,  8, 15, 0,  3,  9,  0,  10, 11};
    for (int r = 0; r < 32; ++r)
        EXPECT_EQ(pentag_coding_syndrome[r], expected[r]) << "remainder " << r;
    EXPECT_STREQ(pentag_coding_xormask, "00000101");
    EXPECT_STREQ(pentag_coding_lfsr5, "101001");
    EXPECT_STREQ(pentag_coding_lfsr12, "1101010001011");
}

TEST_F(Ptg5Coding, EncodeWritesCodesOfMarkerNumbersZeroTo242)
{
    struct Case {
        int marker;
        const char *code;
    };
    // Markers 48, 61 and 242 encode although the 48-entry codebook is selected: the codebook size
    // limits decoding, not encoding.
    const Case cases[] = {{0, "0100010110111010000111010"},
                          {48, "0001101100010011001011001"},
                          {61, "0101100011000110111111111"},
                          {242, "1110010110010100100111001"}};
    for (const Case &c : cases)
        EXPECT_EQ(encoded(c.marker), c.code);
    for (int refused : {243, -1, 254}) {
        char code[32] = "untouched";
        EXPECT_EQ(ptg5_encode(refused, code), -1);
        EXPECT_STREQ(code, "untouched");
    }
}

TEST_F(Ptg5Coding, CodebookSizesAndTheNumbersTakenOut)
{
    struct Case {
        int index, size, usable;
    };
    // Usable counts drop as the sizes pass 61, 122, 138 and 201: 83 loses one, 162 three and 210
    // four. Indexes outside 0 to 3 select the largest codebook.
    const Case cases[] = {{0, 48, 48}, {1, 83, 82}, {2, 162, 159}, {3, 210, 206}, {7, 210, 206}, {-1, 210, 206}};
    for (const Case &c : cases) {
        EXPECT_EQ(ptg5_set_codebook_size(c.index), c.size);
        int usable = 0;
        for (int m = 0; m < PTG5_ENCODABLE; ++m) {
            int got = decoded(encoded(m));
            EXPECT_EQ(got, m < c.size && m != 61 && m != 122 && m != 138 && m != 201 ? m : -1) << m;
            usable += got == m;
        }
        EXPECT_EQ(usable, c.usable) << "index " << c.index;
    }
    // Unlike ptg5_set_codebook_size, initialising with 7 gives the 48-entry codebook, so 47 is the
    // last number that decodes.
    init_ptg5_coding(7);
    EXPECT_EQ(decoded(encoded(47)), 47);
    EXPECT_EQ(decoded(encoded(48)), -1);
}

TEST_F(Ptg5Coding, DecodeCorrectsOneCharacterAndRefusesTheRest)
{
    const std::string zero = "0100010110111010000111010";
    std::string code = zero;
    code[7] = code[7] == '0' ? '1' : '0';
    unsigned char corrected = 9;
    EXPECT_EQ(ptg5_decode(code.data(), &corrected), 0);
    EXPECT_EQ(corrected, 1);
    EXPECT_EQ(code, zero);   // the caller's string is corrected in place

    for (int size = 0; size < 4; ++size) {
        ptg5_set_codebook_size(size);
        EXPECT_EQ(decoded(zero, &corrected), 0);
        EXPECT_EQ(corrected, 0);
        for (int p = 0; p < 25; ++p) {
            std::string one = zero;
            one[size_t(p)] ^= 1;   // '0' <-> '1'
            EXPECT_EQ(decoded(one, &corrected), 0) << "position " << p;
            EXPECT_EQ(corrected, 1);
        }
    }
    std::string two = zero;
    two[3] ^= 1;
    two[20] ^= 1;
    EXPECT_EQ(decoded(two), -1);
    // All zeros is the code of txid 5, which the list leaves out.
    EXPECT_EQ(decoded(std::string(25, '0')), -1);
    EXPECT_EQ(decoded(std::string(25, '1')), -1);
}

TEST_F(Ptg5Coding, TurnedMembersNeverDecodeAsAnotherMember)
{
    ptg5_set_codebook_size(3);
    for (int a = 0; a < 210; ++a) {
        std::string turned = encoded(a);
        for (int k = 1; k < 4; ++k) {
            turned = quarter_turn(turned);
            // A member's own turns are not covered by the listed distances, which compare
            // different txids, so reading as itself is allowed.
            int got = decoded(turned);
            EXPECT_TRUE(got == -1 || got == a) << a << " turned " << k << " reads " << got;
        }
    }
}

TEST_F(Ptg5Coding, VerboseDecodeHandsBackItsWorking)
{
    // This is marker 0's code with character 7 flipped. The remainders come back as zeros, so they
    // describe the corrected code. Unmasking 01111110 with 00000101 gives 01111011, txid 123,
    // which is entry 0 of the list and hence marker 0.
    std::string code = "0100010010111010000111010";
    char q20[32], r5[32], r12[32], q8[32], p8[32];
    int position = -7, txid = -7;
    unsigned char corrected = 0;
    EXPECT_EQ(ptg5_decode_verbose(code.data(), &corrected, q20, r5, &position, r12, q8, p8, &txid), 0);
    EXPECT_EQ(position, 7);
    EXPECT_STREQ(q20, "01001110000010110010");
    EXPECT_STREQ(r5, "00000");
    EXPECT_STREQ(r12, "000000000000");
    EXPECT_STREQ(q8, "01111110");
    EXPECT_STREQ(p8, "01111011");
    EXPECT_EQ(txid, 123);
}
