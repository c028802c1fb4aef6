// Homography text files and the line reader they are read with: comment
// lines ("#", "//"), blank lines and either line end are skipped, and the
// first three fields of each of three data lines are the coefficients.
// Files come from outside: lines and fields longer than the reader's buffers
// are cut, never written past them. Numbers are written and read without
// regard to the process locale. A file is written to a temporary file in
// its folder and renamed over the old one, so a reader never sees half.
#include "vtr.jpentagfixed/markerlib/homography.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace nmspce_ptg5 {

FILE *READ_LINE_IN = nullptr;

namespace {

constexpr int k_rows = 3;
constexpr mode_t k_file_mode = 0644;

// The reader's line and field buffers, process-wide as the reader is.
char line_buffer[READ_LINE_SIZE];
char el1[READ_FIELD_SIZE], el2[READ_FIELD_SIZE], el3[READ_FIELD_SIZE], el4[READ_FIELD_SIZE],
    el5[READ_FIELD_SIZE], el6[READ_FIELD_SIZE], el7[READ_FIELD_SIZE], el8[READ_FIELD_SIZE], el9[READ_FIELD_SIZE];

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// "%9.6f" in any locale.
std::string fixed6(double v)
{
    char digits[400];
    auto end = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 6).ptr;
    std::string text(digits, end);
    return text.size() < 9 ? std::string(9 - text.size(), ' ') + text : text;
}

// "%f" in any locale: the longest number at the start of text, else 0.
float scan_float(const char *text)
{
    if (*text == '+')
        text++;
    float v = 0.0f;
    std::from_chars(text, text + strlen(text), v);
    return v;
}

// Writes the comment line (line breaks as blanks, so that nothing after one
// reads back as data) and the three rows; false when a write failed.
bool put_homography(FILE *f, const homography_s *H, const char *comment)
{
    if (comment) {
        std::string line(comment);
        for (char &c : line)
            if (c == '\n' || c == '\r')
                c = ' ';
        fprintf(f, "//%s\n", line.c_str());
    }
    for (int r = 0; r < k_rows; r++) {
        const double *h = H->h + 3 * r;
        fprintf(f, "%s  %s  %s\n", fixed6(h[0]).c_str(), fixed6(h[1]).c_str(), fixed6(h[2]).c_str());
    }
    return !ferror(f);
}

int save_homography(const char *path, const homography_s *H, const char *comment)
{
    std::string temp = std::string(path) + ".XXXXXX";
    int fd = mkstemp(temp.data());
    FILE *f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        if (fd >= 0) {
            close(fd);
            unlink(temp.c_str());
        }
        printf("Couldn't open homography matrix file <%s> for writing\n", path);
        return -1;
    }
    fchmod(fd, k_file_mode);
    bool written = put_homography(f, H, comment);
    if (fclose(f) != 0 || !written || rename(temp.c_str(), path) != 0) {
        unlink(temp.c_str());
        return -1;
    }
    return 0;
}

// Copies the field starting at *p (up to a blank or the end) into out, cut to fit; moves *p past it.
void take_field(const char **p, char *out)
{
    int n = 0;
    for (; **p && !is_blank(**p); (*p)++)
        if (n < READ_FIELD_SIZE - 1)
            out[n++] = **p;
    out[n] = '\0';
}

void take_rest(const char *p, char *out)
{
    size_t n = strnlen(p, READ_FIELD_SIZE - 1);
    memcpy(out, p, n);
    out[n] = '\0';
}

const char *skip_blanks(const char *p)
{
    while (is_blank(*p))
        p++;
    return p;
}

// Reads up to a line end or the end of the file into buffer, cut to fit; true when a line end was met.
bool read_raw_line(char *buffer)
{
    int n = 0, c;
    bool line_end = false;
    while ((c = getc(READ_LINE_IN)) != EOF) {
        if (c == '\n' || c == '\r') {
            line_end = true;
            break;
        }
        if (n < READ_LINE_SIZE - 1)
            buffer[n++] = char(c);
    }
    buffer[n] = '\0';
    return line_end;
}

bool is_comment(const char *line) { return line[0] == '#' || (line[0] == '/' && line[1] == '/'); }

} // namespace

int write_homography(const char *path, const homography_s *H) { return save_homography(path, H, nullptr); }

int write_homography2(const char *path, const homography_s *H, const char *comment)
{
    return save_homography(path, H, comment ? comment : "");
}

int read_line(char *buffer)
{
    if (!READ_LINE_IN) {
        buffer[0] = '\0';
        return 1;
    }
    for (;;) {
        bool line_end = read_raw_line(buffer);
        if (line_end && (buffer[0] == '\0' || is_comment(buffer)))
            continue;
        if (buffer[0] == '\0')
            return 1;
        if (*skip_blanks(buffer) == '\0')
            continue;
        return 0;
    }
}

int break_line(const char *line, char *e1, char *e2, char *e3, char *e4, char *e5, char *e6, char *e7, char *e8,
               char *e9)
{
    char *fields[9] = {e1, e2, e3, e4, e5, e6, e7, e8, e9};
    const char *p = skip_blanks(line);
    int count = 0;
    while (count < 8) {
        take_field(&p, fields[count++]);
        p = skip_blanks(p);
        if (*p == '\0')
            return count;
    }
    take_rest(p, fields[8]);
    return 9;
}

int break_line_first_element(char *line, char *word)
{
    const char *p = skip_blanks(line);
    if (*p == '\0')
        return 0;
    take_field(&p, word);
    memmove(line, p, strlen(p) + 1);
    return 1;
}

int break_line_first_char(char *line, char *c)
{
    const char *p = skip_blanks(line);
    if (*p == '\0')
        return 0;
    *c = *p++;
    memmove(line, p, strlen(p) + 1);
    return 1;
}

int read_homography(const char *path, homography_s *H)
{
    READ_LINE_IN = fopen(path, "rb");
    if (!READ_LINE_IN)
        return 1;
    int result = 0;
    for (int row = 1; row <= k_rows; row++) {
        if (read_line(line_buffer) == 1) {
            printf("Error: Reading line homography matrix line %d\n", row);
            result = 1;
            break;
        }
        break_line(line_buffer, el1, el2, el3, el4, el5, el6, el7, el8, el9);
        H->h[3 * (row - 1)] = scan_float(el1);
        H->h[3 * (row - 1) + 1] = scan_float(el2);
        H->h[3 * (row - 1) + 2] = scan_float(el3);
    }
    fclose(READ_LINE_IN);
    READ_LINE_IN = nullptr;
    return result;
}

} // namespace nmspce_ptg5
