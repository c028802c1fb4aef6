// The marker codebook, the encoder and the one-error-correcting decoder.
// The stored list is fixed: its order is the greedy one (each entry the
// txid farthest, over the four rotations, from all listed before it), and
// the codebook sizes end where its distances drop.
#include "vtr.jpentagfixed/markerlib/ptg5_coding.h"

#include <cstring>

#include "vtr.jpentagfixed/markerlib/ptglfsr.h"

namespace nmspce_ptg5 {

// Turns marker numbers into 25-character cell codes and back, through tables that init_ptg5_coding
// must fill before either direction works. Encoding looks up the txid, masks it and multiplies it
// by two generator strings in turn; decoding divides by the same strings in reverse order, repairs
// at most one cell and looks the number up by txid. Choosing a codebook changes only the
// txid-to-number table, so ptg5_encode still takes numbers that decoding rejects under a smaller
// codebook.
int pentag_recommended[256];
int pentag_recommended_hd[256];
int pentag_coding_markernum2txid[256];
int pentag_coding_txid2markernum[256];
int pentag_coding_syndrome[32];
char pentag_coding_xormask[9];
int pentag_coding_xor;
char pentag_coding_lfsr12[14];
char pentag_coding_lfsr5[7];

namespace {

// Txid 5 is absent: masked with 5 it becomes zero, and its code would be 25 zeros, the same in
// every rotation. Moving an entry changes the marker number that an already printed code decodes
// to.
constexpr int k_list[255] = {
    123, 216, 68,  56,  17,  51,  154, 214, 1,   16,  26,  155, 190, 205, 2,   3,   //
    6,   7,   8,   9,   12,  13,  14,  15,  42,  52,  53,  57,  60,  63,  65,  71,  //
    72,  76,  86,  90,  99,  106, 109, 113, 144, 163, 174, 211, 213, 239, 254, 255, //
    22,  25,  31,  34,  35,  40,  61,  79,  88,  91,  96,  101, 105, 108, 111, 115, //
    116, 118, 124, 125, 130, 131, 153, 156, 157, 201, 203, 218, 223, 225, 226, 233, //
    236, 245, 252, 4,   18,  19,  20,  23,  24,  27,  33,  41,  43,  44,  46,  48,  //
    50,  54,  55,  62,  64,  66,  67,  70,  73,  74,  77,  78,  80,  83,  84,  87,  //
    93,  94,  95,  100, 103, 104, 107, 110, 117, 126, 132, 133, 134, 139, 141, 143, //
    146, 147, 149, 151, 152, 158, 161, 162, 164, 170, 172, 173, 177, 184, 185, 188, //
    194, 197, 199, 204, 215, 219, 224, 227, 229, 232, 234, 237, 240, 241, 244, 248, //
    249, 250, 10,  28,  29,  32,  38,  58,  89,  92,  98,  112, 114, 119, 121, 127, //
    135, 137, 140, 150, 159, 166, 167, 168, 175, 179, 183, 186, 189, 193, 195, 196, //
    198, 200, 202, 206, 207, 208, 209, 210, 212, 220, 221, 222, 230, 242, 243, 246, //
    247, 253, 0,   11,  21,  30,  36,  37,  39,  45,  47,  49,  59,  69,  75,  81,  //
    82,  85,  102, 120, 122, 128, 129, 136, 138, 142, 145, 148, 160, 165, 169, 176, //
    180, 181, 182, 187, 191, 192, 228, 231, 235, 238, 251, 97,  178, 217, 171};

// The distance at which list entry k was chosen, by runs.
int chosen_distance(int k)
{
    struct Run {
        int last, distance;
    };
    static constexpr Run runs[] = {{0, 25},   {1, 14},   {2, 12},   {3, 11},   {7, 10},   {13, 9},  {47, 8},
                                   {82, 7},   {161, 6},  {209, 5},  {250, 4},  {253, 3},  {254, 2}};
    // The first run whose last index reaches k wins, so the runs must stay ascending: k = 50
    // passes {47, 8} and stops at {82, 7}, giving 7.
    for (const Run &r : runs)
        if (k <= r.last)
            return r.distance;
    return 0;
}

// Txids taken out of every codebook.
constexpr int k_removed_txids[4] = {132, 220, 108, 172};

bool all_zero(const char *s)
{
    for (; *s; ++s)
        if (*s == '1')
            return false;
    return true;
}

// The division is linear over bits, so a valid code with cell p flipped leaves the same remainder
// as a word whose only "1" is at p. Dividing those 25 words gives the table.
void build_syndromes()
{
    // Six of the 31 non-zero remainders match no single position and keep entry 0; the decoder's
    // second division rejects them.
    memset(pentag_coding_syndrome, 0, sizeof pentag_coding_syndrome);
    for (int p = 0; p < PTG5_CODE_LENGTH; ++p) {
        char unit[32], quotient[32], remainder[32];
        memset(unit, '0', PTG5_CODE_LENGTH);
        unit[PTG5_CODE_LENGTH] = '\0';
        unit[p] = '1';
        ptglfsr_divide(unit, pentag_coding_lfsr5, quotient, remainder);
        pentag_coding_syndrome[ptglfsr_binary_string_to_decimal(remainder) & 31] = p;
    }
}

} // namespace

void init_ptg5_coding(int size_index)
{
    for (int k = 0; k < 256; ++k) {
        pentag_recommended[k] = k < 255 ? k_list[k] : 0;
        pentag_recommended_hd[k] = k < 255 ? chosen_distance(k) : 0;
        pentag_coding_markernum2txid[k] = k < PTG5_ENCODABLE ? k_list[k] : -1;
        pentag_coding_txid2markernum[k] = -1;
    }
    strcpy(pentag_coding_xormask, "00000101");
    pentag_coding_xor = 5;
    strcpy(pentag_coding_lfsr5, "101001");
    strcpy(pentag_coding_lfsr12, "1101010001011");
    // Must follow the loop above, which fills the list this call reads. An index of -1 gives 48
    // entries here but 210 when passed to ptg5_set_codebook_size directly.
    ptg5_set_codebook_size(size_index < 0 || size_index > 3 ? 0 : size_index);
    build_syndromes();
}

int ptg5_set_codebook_size(int size_index)
{
    const int size = size_index == 0 ? 48 : size_index == 1 ? 83 : size_index == 2 ? 162 : 210;
    for (int &entry : pentag_coding_txid2markernum)
        entry = -1;
    for (int k = 0; k < size; ++k) {
        const int txid = pentag_coding_markernum2txid[k];
        if (txid >= 0 && txid < 256)
            pentag_coding_txid2markernum[txid] = k;
    }
    // Runs after the loop, which would otherwise put these txids back. Txid 108, for example, is
    // number 61, so under the 83-entry codebook its code decodes to -1 while the returned size
    // stays 83.
    for (int txid : k_removed_txids)
        pentag_coding_txid2markernum[txid] = -1;
    return size;
}

int ptg5_encode(int marker_number, char *code)
{
    if (marker_number < 0 || marker_number >= PTG5_ENCODABLE || !code)
        return -1;
    char bits[32], masked[32], checked[32];
    // Lengths grow from 8 to 8 + 13 - 1 = 20 and then 20 + 6 - 1 = 25 characters. Number 4 is txid
    // 17, 00010001, which the mask turns into 00010100.
    ptglfsr_decimal_to_binary_string(pentag_coding_markernum2txid[marker_number], 8, bits);
    ptglfsr_add(bits, pentag_coding_xormask, masked);
    ptglfsr_multiply(masked, pentag_coding_lfsr12, checked);
    ptglfsr_multiply(checked, pentag_coding_lfsr5, code);
    return 0;
}

int ptg5_decode_verbose(char *code, unsigned char *corrected, char *quotient20, char *remainder5, int *position,
                        char *remainder12, char *quotient8, char *payload8, int *txid)
{
    ptglfsr_divide(code, pentag_coding_lfsr5, quotient20, remainder5);
    *corrected = 0;
    if (!all_zero(remainder5)) {
        const int p = pentag_coding_syndrome[ptglfsr_binary_string_to_decimal(remainder5) & 31];
        // The flip stays in the caller's buffer even when decoding fails further down.
        code[p] = code[p] == '0' ? '1' : '0';
        *corrected = 1;
        if (position)
            *position = p;
        // The first quotient belongs to the uncorrected cells, so it has to be computed again
        // before the 12-bit check uses it.
        ptglfsr_divide(code, pentag_coding_lfsr5, quotient20, remainder5);
        if (!all_zero(remainder5))
            return -1;
    }
    ptglfsr_divide(quotient20, pentag_coding_lfsr12, quotient8, remainder12);
    // Several wrong cells can look like one or none to the first code; this check rejects such
    // results unless they form another valid code.
    if (!all_zero(remainder12))
        return -1;
    ptglfsr_add(quotient8, pentag_coding_xormask, payload8);
    const int value = ptglfsr_binary_string_to_decimal(payload8) & 255;
    if (txid)
        *txid = value;
    // A well-formed code can still give -1 here, when its txid is outside the selected codebook or
    // removed; *txid is already written then.
    return pentag_coding_txid2markernum[value];
}

int ptg5_decode(char *code, unsigned char *corrected)
{
    char quotient20[32], remainder5[32], remainder12[32], quotient8[32], payload8[32];
    int position = 0, txid = 0;
    return ptg5_decode_verbose(code, corrected, quotient20, remainder5, &position, remainder12, quotient8, payload8,
                               &txid);
}

} // namespace nmspce_ptg5
