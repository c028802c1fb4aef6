// Homography text files: the written text, reading back, comment and blank
// lines, either line end, missing rows, over-long lines and fields, and the
// field splitting the reader is built on.
#include "vtr.jpentagfixed/markerlib/homography.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "markerlib_fixture.h"

using namespace nmspce_ptg5;
using markerlib_testing::read_text;
using markerlib_testing::ScratchFolder;
using markerlib_testing::stdout_of;
using markerlib_testing::write_text;

namespace {

// Writes, reads and splits homography text files inside scratch folders, comparing exact text,
// return codes and printed errors. Reading goes through the global handle READ_LINE_IN: read_line
// fetches a line from it, and break_line cuts a line into as many as nine fields. Several tests
// require that handle to be null, so a test that opens it must close and clear it again. Matrices
// are pre-filled with known values, which shows the coefficients a failed read has already
// changed.
const char *const k_identity_text = " 1.000000   0.000000   0.000000\n"
                                    " 0.000000   1.000000   0.000000\n"
                                    " 0.000000   0.000000   1.000000\n";

homography_s identity() { return homography_s{{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }

// The nine values in row order, as a vector so that one comparison covers the whole matrix.
std::vector<double> coefficients(const homography_s &H) { return std::vector<double>(H.h, H.h + 9); }

// Counts the direct entries of a folder, subfolders included, without descending into them.
size_t files_in(const std::string &folder)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder))
        n++;
    return n;
}

} // namespace

TEST(HomographyFile, WritesThreeRowsAndReadsThemBack)
{
    ScratchFolder dir;
    std::string path = dir.file("h.txt");
    homography_s id = identity();
    ASSERT_EQ(write_homography(path.c_str(), &id), 0);
    EXPECT_EQ(read_text(path), k_identity_text);
    EXPECT_EQ(files_in(dir.path()), 1u);   // no temporary file left beside it

    // Six decimals are written, so 1e-7 becomes 0.000000 and reads back as 0: the round trip loses
    // small values.
    homography_s H{{-1.25, 1e-7, 3, 0, 0, 0, 0, 0, 0}};
    ASSERT_EQ(write_homography2(path.c_str(), &H, "a note"), 0);   // replaces the old file
    EXPECT_EQ(read_text(path), "//a note\n-1.250000   0.000000   3.000000\n"
                               " 0.000000   0.000000   0.000000\n 0.000000   0.000000   0.000000\n");
    homography_s back;
    ASSERT_EQ(read_homography(path.c_str(), &back), 0);
    EXPECT_EQ(coefficients(back), (std::vector<double>{-1.25, 0, 3, 0, 0, 0, 0, 0, 0}));
}

TEST(HomographyFile, CommentLineBreaksAreWrittenAsBlanks)
{
    // A line break in the comment would make the text after it a data line.
    ScratchFolder dir;
    std::string path = dir.file("h.txt");
    homography_s id = identity();
    // Both \n and \r have to be replaced, because the reader also ends a line at a lone \r.
    // Otherwise 5 5 5 would become the first row.
    ASSERT_EQ(write_homography2(path.c_str(), &id, "first\n5 5 5\r6 6 6"), 0);
    EXPECT_EQ(read_text(path), std::string("//first 5 5 5 6 6 6\n") + k_identity_text);
    homography_s back;
    ASSERT_EQ(read_homography(path.c_str(), &back), 0);
    EXPECT_EQ(coefficients(back), coefficients(id));
}

TEST(HomographyFile, UnwritableAndMissingFiles)
{
    ScratchFolder dir;
    // The parent folders do not exist, so opening the file for writing fails.
    std::string path = dir.file("no/such/folder/h.txt");
    homography_s id = identity();
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(write_homography(path.c_str(), &id), -1); }),
              "Couldn't open homography matrix file <" + path + "> for writing\n");
    homography_s H = id;
    // A missing file answers 1 and prints nothing, unlike a file with too few rows, which also
    // answers 1 but prints an error.
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(read_homography(dir.file("absent.txt").c_str(), &H), 1); }), "");
    EXPECT_EQ(coefficients(H), coefficients(id));
    EXPECT_EQ(READ_LINE_IN, nullptr);
}

TEST(HomographyFile, ReadsThroughCommentsBlankLinesAndLineEnds)
{
    struct Case {
        const char *name;
        std::string text;
        int result;
        const char *printed;
        std::vector<double> h;   // from a start of all 9s
    };
    const std::vector<double> id = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Rows are stored as they are read: with two rows present, the first six coefficients are
    // replaced and the last three stay 9 although the call answers 1. In the unterminated comment,
    // #5 has no leading number and reads as 0, giving the row 0, 6, 7.
    const Case cases[] = {
        {"comments and blank lines", "# note\n\n// more\n \t \n1 0 0\n0 1 0\n0 0 1\n", 0, "", id},
        {"carriage returns", "//c\r\n1 0 0\r\n0 1 0\r\n0 0 1\r\n", 0, "", id},
        {"old line ends", "1 0 0\r0 1 0\r0 0 1", 0, "", id},
        {"tabs and extra values", "\t1\t0\t0\t7\n0 1 0 8 9\n0\t 0 \t1\n", 0, "", id},
        {"lines after the third", "1 0 0\n0 1 0\n0 0 1\nnot read\n", 0, "", id},
        {"signs and exponents", "+2 -3 1e2\n0 1 0\n0 0 1\n", 0, "", {2, -3, 100, 0, 1, 0, 0, 0, 1}},
        {"a last comment without line end is data", "1 0 0\n0 1 0\n#5 6 7", 0, "", {1, 0, 0, 0, 1, 0, 0, 6, 7}},
        {"two rows", "# only two\n1 0 0\n0 1 0\n", 1, "Error: Reading line homography matrix line 3\n",
         {1, 0, 0, 0, 1, 0, 9, 9, 9}},
        {"empty", "", 1, "Error: Reading line homography matrix line 1\n", {9, 9, 9, 9, 9, 9, 9, 9, 9}},
        {"comments only", "# a\n// b\n\n", 1, "Error: Reading line homography matrix line 1\n",
         {9, 9, 9, 9, 9, 9, 9, 9, 9}},
    };
    ScratchFolder dir;
    for (const Case &c : cases) {
        std::string path = dir.file("case.txt");
        write_text(path, c.text);
        // The nines differ from the values in the files, so an untouched coefficient can be told
        // from one that was read.
        homography_s H{{9, 9, 9, 9, 9, 9, 9, 9, 9}};
        EXPECT_EQ(stdout_of([&] { EXPECT_EQ(read_homography(path.c_str(), &H), c.result) << c.name; }), c.printed)
            << c.name;
        EXPECT_EQ(coefficients(H), c.h) << c.name;
        EXPECT_EQ(READ_LINE_IN, nullptr) << c.name;
    }
}

TEST(HomographyFile, OverLongLinesAndFieldsAreCut)
{
    // The rest of a long line is dropped, not read as the next line; a long
    // field keeps its first 63 characters.
    ScratchFolder dir;
    std::string path = dir.file("long.txt");
    std::string long_field = "2." + std::string(200, '5');
    // If the tail of the 3,008-character first line came back as a line of its own, it would take
    // the place of row two. The expected 2.5555555f shows that values pass through single
    // precision.
    write_text(path, "1.5 0 0 " + std::string(3000, 'x') + "\n" + long_field + " 1 0\n0 0 1\n");
    homography_s H;
    ASSERT_EQ(read_homography(path.c_str(), &H), 0);
    EXPECT_EQ(coefficients(H), (std::vector<double>{1.5, 0, 0, double(2.5555555f), 1, 0, 0, 0, 1}));

    // Sixteen spare bytes filled with z make a write past READ_LINE_SIZE visible.
    char line[READ_LINE_SIZE + 16];
    memset(line, 'z', sizeof line);
    // read_line takes its file from this global, so the test opens it by hand in place of
    // read_homography.
    READ_LINE_IN = fopen(path.c_str(), "rb");
    ASSERT_NE(READ_LINE_IN, nullptr);
    EXPECT_EQ(read_line(line), 0);
    EXPECT_EQ(strlen(line), size_t(READ_LINE_SIZE - 1));
    EXPECT_EQ(line[READ_LINE_SIZE], 'z');
    // The second call starts at the second line of the file, which shows that the excess of the
    // first was consumed.
    EXPECT_EQ(read_line(line), 0);
    EXPECT_EQ(std::string(line), long_field + " 1 0");
    EXPECT_EQ(read_line(line), 0);
    EXPECT_EQ(read_line(line), 1);
    // Closing does not clear the pointer; left set, it would fail the tests that expect null and
    // hand read_line a closed file.
    fclose(READ_LINE_IN);
    READ_LINE_IN = nullptr;
}

TEST(HomographyFile, BreakLineSplitsAtBlanksAndTabs)
{
    struct Case {
        const char *line;
        int count;
        std::vector<std::string> fields;   // the first count outputs
    };
    // A blank line still counts as one empty field. The ninth field keeps its inner blanks, as in
    // 9 10 11, though blanks in front of it are skipped.
    const Case cases[] = {
        {"  a b  c", 3, {"a", "b", "c"}},
        {"a\tb \t c\t", 3, {"a", "b", "c"}},
        {"", 1, {""}},
        {" \t ", 1, {""}},
        {"1 2 3 4 5 6 7 8 9 10 11", 9, {"1", "2", "3", "4", "5", "6", "7", "8", "9 10 11"}},
        {"1 2 3 4 5 6 7 8  9", 9, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"x", 1, {"x"}},
    };
    for (const Case &c : cases) {
        // Outputs beyond the returned count must keep this text, so callers cannot expect them to
        // be emptied.
        char e[9][READ_FIELD_SIZE];
        for (auto &f : e)
            strcpy(f, "kept");
        EXPECT_EQ(break_line(c.line, e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]), c.count) << c.line;
        for (int i = 0; i < 9; i++)
            EXPECT_EQ(e[i], i < c.count ? c.fields[size_t(i)] : std::string("kept")) << c.line << " field " << i;
    }

    // Fields past their buffers are cut, the ninth taking the rest of the line.
    std::string wide(100, 'w');
    std::string line = wide + " 2 3 4 5 6 7 8 " + wide + " " + wide;
    // Eight guard bytes follow each field; the terminator belongs at READ_FIELD_SIZE - 1, so the
    // byte at READ_FIELD_SIZE must still be g.
    char e[9][READ_FIELD_SIZE + 8];
    for (auto &f : e)
        memset(f, 'g', sizeof f);
    EXPECT_EQ(break_line(line.c_str(), e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]), 9);
    EXPECT_EQ(std::string(e[0]), std::string(READ_FIELD_SIZE - 1, 'w'));
    EXPECT_EQ(std::string(e[8]), std::string(READ_FIELD_SIZE - 1, 'w'));
    EXPECT_EQ(e[0][READ_FIELD_SIZE], 'g');
}

TEST(HomographyFile, FirstElementAndFirstCharacterAreTakenOff)
{
    char line[64] = "  alpha beta";
    char word[READ_FIELD_SIZE] = "";
    // The line is shortened in place and keeps the blank that ended the word, so the next call has
    // to skip it before taking b.
    EXPECT_EQ(break_line_first_element(line, word), 1);
    EXPECT_STREQ(word, "alpha");
    EXPECT_STREQ(line, " beta");
    char c = 0;
    EXPECT_EQ(break_line_first_char(line, &c), 1);
    EXPECT_EQ(c, 'b');
    EXPECT_STREQ(line, "eta");
    char blank[8] = " \t ";
    // With nothing but blanks both calls answer 0 and leave their output as it was, so word and c
    // still hold the earlier results.
    EXPECT_EQ(break_line_first_element(blank, word), 0);
    EXPECT_EQ(break_line_first_char(blank, &c), 0);
    EXPECT_STREQ(word, "alpha");
    EXPECT_EQ(c, 'b');
}

TEST(HomographyFile, ReadLineWithoutAFileFindsNothing)
{
    // Relies on earlier tests having cleared the handle; read_line then answers 1, the same as at
    // the end of a file.
    ASSERT_EQ(READ_LINE_IN, nullptr);
    char line[READ_LINE_SIZE] = "old";
    EXPECT_EQ(read_line(line), 1);
}
