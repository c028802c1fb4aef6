// The PTG-5 marker code: a txid (0-255) becomes 25 cells through two
// cyclic codes in series, a 12-bit check and a single-error-correcting
// code. Marker numbers are positions in the stored list of txids, ordered
// so that the first ones are told apart best; the codebook admits the
// first 48, 83, 162 or 210 of them, less four that are always taken out.
// The tables are process-wide and written only at set-up, while no
// detection runs. C++ only.
#pragma once

namespace nmspce_ptg5 {

// Characters of a marker code; one row of the 5 x 5 data cells after another, "1" white.
constexpr int PTG5_CODE_LENGTH = 25;
// Marker numbers ptg5_encode takes: 0 .. 242.
constexpr int PTG5_ENCODABLE = 243;

extern int pentag_recommended[256];            // txids in codebook order; entry 255 unused
extern int pentag_recommended_hd[256];         // the distance at which each entry was chosen
extern int pentag_coding_markernum2txid[256];  // entries 0-242 of the list, then -1
extern int pentag_coding_txid2markernum[256];  // the marker number of a txid in the codebook, else -1
extern int pentag_coding_syndrome[32];         // remainder value -> the one wrong position (0 when none)
extern char pentag_coding_xormask[9];          // "00000101"
extern int pentag_coding_xor;                  // 5
extern char pentag_coding_lfsr12[14];          // "1101010001011"
extern char pentag_coding_lfsr5[7];            // "101001"

// Builds every table and selects the codebook of size_index (0 when outside 0..3).
void init_ptg5_coding(int size_index);
// Selects the codebook 48, 83, 162 (0, 1, 2) or 210 (any other index); returns its size.
int ptg5_set_codebook_size(int size_index);
// Writes the 25-character code of marker numbers 0-242 into code (26 bytes) and returns 0;
// -1 with code untouched otherwise.
int ptg5_encode(int marker_number, char *code);
// The marker number of a 25-character code, or -1; may flip one character of code in place.
// *corrected is 1 when a correction was tried, else 0.
int ptg5_decode(char *code, unsigned char *corrected);
// ptg5_decode handing back its working (text buffers of 32 characters); position is written
// only when a correction was tried.
int ptg5_decode_verbose(char *code, unsigned char *corrected, char *quotient20, char *remainder5, int *position,
                        char *remainder12, char *quotient8, char *payload8, int *txid);

} // namespace nmspce_ptg5
