// Offset-indexed vectors, matrices, views and tensors, and the run-time
// error report. Each block keeps one spare leading element so that the base
// handed out plus the lowest index lands on the block's second element.
// Sizes are computed in 64 bits: bounds that give no block, or one too large
// to address, fail as exhausted memory does.
#include "vtr.jpentagfixed/markerlib/nrutil.h"

#include <cstdio>
#include <cstdlib>

namespace nmspce_ptg5 {

namespace {

// The element count of a block, or 0 when the bounds make none.
size_t block_count(int64_t count)
{
    constexpr int64_t k_largest = int64_t(1) << 40;
    return count > 0 && count < k_largest ? size_t(count) : 0;
}

// The element count of a data block of a x b (x c) elements and a spare
// one, or 0 when a side is empty or the product overflows.
int64_t data_count(int64_t a, int64_t b, int64_t c = 1)
{
    int64_t ab = 0, abc = 0;
    if (a <= 0 || b <= 0 || c <= 0 || __builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc))
        return 0;
    return abc + 1;
}

// A block of count elements, or null after the report with message.
template <typename T> T *take_block(int64_t count, const char *message)
{
    size_t n = block_count(count);
    T *block = n ? static_cast<T *>(std::malloc(n * sizeof(T))) : nullptr;
    if (!block)
        nrerror(message);
    return block;
}

// A vector over nl..nh: one block of nh - nl + 2 elements, element nl the second.
template <typename T> T *offset_vector(int32_t nl, int32_t nh, const char *message)
{
    T *block = take_block<T>(data_count(int64_t(nh) - nl + 1, 1), message);
    return block ? block + 1 - nl : nullptr;
}

template <typename T> void free_offset_vector(T *v, int32_t nl)
{
    if (v)
        std::free(v + nl - 1);
}

// Row pointers over rows nrl..nrh, the row nrl pointer the block's second entry.
template <typename T> T **row_block(int32_t nrl, int32_t nrh, const char *message)
{
    T **rows = take_block<T *>(data_count(int64_t(nrh) - nrl + 1, 1), message);
    return rows ? rows + 1 - nrl : nullptr;
}

// Points rows nrl..nrh at data whose element (nrl, ncl) is first, ncol apart.
template <typename T> void lay_rows(T **m, T *first, int32_t nrl, int32_t nrh, int32_t ncl, int64_t ncol)
{
    for (int64_t i = nrl; i <= nrh; i++)
        m[i] = first + (i - nrl) * ncol - ncl;
}

template <typename T> T **offset_matrix(int32_t nrl, int32_t nrh, int32_t ncl, int32_t nch)
{
    int64_t nrow = int64_t(nrh) - nrl + 1, ncol = int64_t(nch) - ncl + 1;
    T **m = row_block<T>(nrl, nrh, "allocation failure 1 in matrix()");
    if (!m)
        return nullptr;
    T *data = take_block<T>(data_count(nrow, ncol), "allocation failure 2 in matrix()");
    if (!data) {
        std::free(m + nrl - 1);
        return nullptr;
    }
    lay_rows(m, data + 1, nrl, nrh, ncl, ncol);
    return m;
}

template <typename T> void free_offset_matrix(T **m, int32_t nrl, int32_t ncl)
{
    if (!m)
        return;
    std::free(m[nrl] + ncl - 1);
    std::free(m + nrl - 1);
}

} // namespace

void nrerror(const char *error_text)
{
    fprintf(stderr, "Numerical Recipes run-time error...\n");
    fprintf(stderr, "%s\n", error_text);
}

float *vector(int32_t nl, int32_t nh)
{
    return offset_vector<float>(nl, nh, "allocation failure in vector()");
}

int32_t *ivector(int32_t nl, int32_t nh)
{
    return offset_vector<int32_t>(nl, nh, "allocation failure in ivector()");
}

unsigned char *cvector(int32_t nl, int32_t nh)
{
    return offset_vector<unsigned char>(nl, nh, "allocation failure in cvector()");
}

uint32_t *lvector(int32_t nl, int32_t nh)
{
    return offset_vector<uint32_t>(nl, nh, "allocation failure in lvector()");
}

double *dvector(int32_t nl, int32_t nh)
{
    return offset_vector<double>(nl, nh, "allocation failure in dvector()");
}

void free_vector(float *v, int32_t nl, int32_t) { free_offset_vector(v, nl); }
void free_ivector(int32_t *v, int32_t nl, int32_t) { free_offset_vector(v, nl); }
void free_cvector(unsigned char *v, int32_t nl, int32_t) { free_offset_vector(v, nl); }
void free_lvector(uint32_t *v, int32_t nl, int32_t) { free_offset_vector(v, nl); }
void free_dvector(double *v, int32_t nl, int32_t) { free_offset_vector(v, nl); }

float **matrix(int32_t nrl, int32_t nrh, int32_t ncl, int32_t nch)
{
    return offset_matrix<float>(nrl, nrh, ncl, nch);
}

double **dmatrix(int32_t nrl, int32_t nrh, int32_t ncl, int32_t nch)
{
    return offset_matrix<double>(nrl, nrh, ncl, nch);
}

int32_t **imatrix(int32_t nrl, int32_t nrh, int32_t ncl, int32_t nch)
{
    return offset_matrix<int32_t>(nrl, nrh, ncl, nch);
}

void free_matrix(float **m, int32_t nrl, int32_t, int32_t ncl, int32_t) { free_offset_matrix(m, nrl, ncl); }
void free_dmatrix(double **m, int32_t nrl, int32_t, int32_t ncl, int32_t) { free_offset_matrix(m, nrl, ncl); }
void free_imatrix(int32_t **m, int32_t nrl, int32_t, int32_t ncl, int32_t) { free_offset_matrix(m, nrl, ncl); }

float **submatrix(float **a, int32_t oldrl, int32_t oldrh, int32_t oldcl, int32_t, int32_t newrl, int32_t newcl)
{
    int32_t newrh = int32_t(int64_t(newrl) + oldrh - oldrl);
    float **m = row_block<float>(newrl, newrh, "allocation failure in submatrix()");
    if (!m)
        return nullptr;
    for (int64_t r = 0; r <= int64_t(oldrh) - oldrl; r++)
        m[newrl + r] = a[oldrl + r] + oldcl - newcl;
    return m;
}

void free_submatrix(float **b, int32_t nrl, int32_t, int32_t, int32_t)
{
    if (b)
        std::free(b + nrl - 1);
}

float **convert_matrix(float *a, int32_t nrl, int32_t nrh, int32_t ncl, int32_t nch)
{
    float **m = row_block<float>(nrl, nrh, "allocation failure in convert_matrix()");
    if (!m)
        return nullptr;
    lay_rows(m, a, nrl, nrh, ncl, int64_t(nch) - ncl + 1);
    return m;
}

void free_convert_matrix(float **b, int32_t nrl, int32_t, int32_t, int32_t)
{
    if (b)
        std::free(b + nrl - 1);
}

float ***f3tensor(int32_t nrl, int32_t nrh, int32_t ncl, int32_t nch, int32_t ndl, int32_t ndh)
{
    int64_t nrow = int64_t(nrh) - nrl + 1, ncol = int64_t(nch) - ncl + 1, ndep = int64_t(ndh) - ndl + 1;
    float ***t = take_block<float **>(data_count(nrow, 1), "allocation failure 1 in f3tensor()");
    float **cols = t ? take_block<float *>(data_count(nrow, ncol), "allocation failure 2 in f3tensor()") : nullptr;
    float *data = cols ? take_block<float>(data_count(nrow, ncol, ndep), "allocation failure 3 in f3tensor()")
                       : nullptr;
    if (!data) {
        std::free(data);
        std::free(cols);
        std::free(t);
        return nullptr;
    }
    t += 1 - nrl;
    for (int64_t i = nrl; i <= nrh; i++) {
        t[i] = cols + 1 + (i - nrl) * ncol - ncl;
        for (int64_t j = ncl; j <= nch; j++)
            t[i][j] = data + 1 + ((i - nrl) * ncol + (j - ncl)) * ndep - ndl;
    }
    return t;
}

void free_f3tensor(float ***t, int32_t nrl, int32_t, int32_t ncl, int32_t, int32_t ndl, int32_t)
{
    if (!t)
        return;
    std::free(t[nrl][ncl] + ndl - 1);
    std::free(t[nrl] + ncl - 1);
    std::free(t + nrl - 1);
}

} // namespace nmspce_ptg5
