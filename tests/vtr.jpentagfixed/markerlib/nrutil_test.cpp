// The offset-indexed vectors and matrices: where elements lie in their
// blocks, views over another matrix's storage, and refused bounds.
#include "vtr.jpentagfixed/markerlib/nrutil.h"

#include <gtest/gtest.h>

using namespace nmspce_ptg5;

TEST(NrUtil, VectorElementsStartAtTheBlocksSecondElement)
{
    // Under the address checker a base one off, or a release from the wrong
    // element, shows as an overflow or a bad free.
    float *v = nmspce_ptg5::vector(3, 5);
    ASSERT_NE(v, nullptr);
    for (int i = 3; i <= 5; i++)
        v[i] = float(i);
    float *block = v + 3 - 1;   // element nl is the block's second element
    EXPECT_EQ(block[1], 3.0f);
    EXPECT_EQ(block[3], 5.0f);
    block[0] = 0.0f;            // the spare element belongs to the block
    free_vector(v, 3, 5);

    double *d = dvector(-2, 2);   // a low bound below zero is as valid
    ASSERT_NE(d, nullptr);
    for (int i = -2; i <= 2; i++)
        d[i] = i;
    EXPECT_EQ(d[-2] + d[2], 0.0);
    free_dvector(d, -2, 2);
}

TEST(NrUtil, MatrixRowsLieOneRowLengthApartInOneBlock)
{
    float **m = matrix(1, 2, 1, 3);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m[2] - m[1], 3);
    for (int i = 1; i <= 2; i++)
        for (int j = 1; j <= 3; j++)
            m[i][j] = float(10 * i + j);
    EXPECT_EQ(m[1][3 + 1], 21.0f);   // rows run on in one data block
    free_matrix(m, 1, 2, 1, 3);
}

TEST(NrUtil, ViewsShareTheStorageTheyShow)
{
    float **a = matrix(1, 3, 1, 3);
    ASSERT_NE(a, nullptr);
    for (int i = 1; i <= 3; i++)
        for (int j = 1; j <= 3; j++)
            a[i][j] = float(10 * i + j);
    float **view = submatrix(a, 2, 3, 2, 3, 0, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0][0], 22.0f);
    EXPECT_EQ(view[1][1], 33.0f);
    view[1][0] = -1.0f;
    EXPECT_EQ(a[3][2], -1.0f);
    free_submatrix(view, 0, 1, 0, 1);
    free_matrix(a, 1, 3, 1, 3);

    float flat[6] = {1, 2, 3, 4, 5, 6};
    float **c = convert_matrix(flat, 1, 2, 1, 3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c[1][1], 1.0f);
    EXPECT_EQ(c[2][3], 6.0f);
    free_convert_matrix(c, 1, 2, 1, 3);
}

TEST(NrUtil, TensorRunsThirdIndexFastest)
{
    float ***t = f3tensor(1, 2, 1, 2, 1, 3);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[1][2] - t[1][1], 3);
    EXPECT_EQ(t[2][1] - t[1][1], 6);
    t[2][2][3] = 7.0f;
    EXPECT_EQ(t[1][1][1 + 11], 7.0f);
    free_f3tensor(t, 1, 2, 1, 2, 1, 3);
}

TEST(NrUtil, BoundsGivingNoBlockFailWithTheReport)
{
    struct Case {
        bool made;
        const char *message;
    };
    testing::internal::CaptureStderr();
    Case cases[] = {
        {ivector(5, 2) != nullptr, "allocation failure in ivector()"},
        {imatrix(1, 0, 1, 3) != nullptr, "allocation failure 1 in matrix()"},
        {dmatrix(1, 2, 1, 0) != nullptr, "allocation failure 2 in matrix()"},
    };
    std::string err = testing::internal::GetCapturedStderr();
    for (const Case &c : cases) {
        EXPECT_FALSE(c.made) << c.message;
        EXPECT_NE(err.find(std::string("Numerical Recipes run-time error...\n") + c.message + "\n"),
                  std::string::npos)
            << err;
    }
}
