// Matrices of the video extension's stand-in: descriptions normalised and
// refused, copies converted between plane counts (four char planes read as
// alpha, red, green, blue) and element types, and a lock that only marks.
#include "ruvola/ruv_matrix.h"

#include <gtest/gtest.h>

#include "ruvola_fixture.h"

using namespace ruvola_testing;

namespace {

using MatrixInfo = BoundRuntime;

} // namespace

// One matrix takes each description in turn through setinfo, so an accepted row replaces the
// description and a refused row is tested against whatever the rows before it left there.
TEST_F(MatrixInfo, DescriptionsAreWorkedOutOrRefused)
{
    // The default holder gives four char planes of one byte: a pixel takes 4 bytes, a row of three
    // 12, and two rows 24.
    Matrix m({3, 2});
    t_ruv_matrix_info info = m.info();
    EXPECT_EQ(info.size, 24);
    EXPECT_EQ(info.dimstride[0], 4);
    EXPECT_EQ(info.dimstride[1], 12);
    EXPECT_EQ(info.dim[2], 1);   // dimensions past the count are 1
    EXPECT_EQ(info.dim[31], 1);

    // The expected size doubles as the verdict: a non-zero size must be accepted and match
    // exactly.
    struct Case {
        t_symbol *type;
        long dimcount, planecount;
        std::vector<long> dims;
        long size;   // 0: refused
    };
    // Accepted sizes are the product of dimensions, planes and element bytes: 2 * 3 * 4 cells of 2
    // planes of 8 bytes make 384. A long element counts 4 bytes here, so 32 planes in one cell
    // make 128. The refused rows step just outside the limits, 0 and 33 for both counts, then try
    // a zero dimension and an unknown type name.
    const Case cases[] = {
        {_ruv_sym_float32, 1, 1, {5}, 20},
        {_ruv_sym_float64, 3, 2, {2, 3, 4}, 384},
        {_ruv_sym_long, 2, 32, {1, 1}, 128},
        {_ruv_sym_char, 0, 4, {}, 0},
        {_ruv_sym_char, 33, 4, {}, 0},
        {_ruv_sym_char, 2, 0, {2, 2}, 0},
        {_ruv_sym_char, 2, 33, {2, 2}, 0},
        {_ruv_sym_char, 2, 4, {2, 0}, 0},
        {gensym("int8"), 2, 4, {2, 2}, 0},
        {_ruv_sym_char, 2, 4, {100000, 100000}, 0},   // past one allocation
    };
    for (const Case &c : cases) {
        t_ruv_matrix_info wanted;
        // Defaults come first because a row may list fewer dimensions than its dimcount. The row
        // of 33 lists none, so the loop below never writes past the array.
        ruv_matrix_info_default(&wanted);
        wanted.type = c.type;
        wanted.dimcount = c.dimcount;
        wanted.planecount = c.planecount;
        for (size_t d = 0; d < c.dims.size(); ++d)
            wanted.dim[d] = c.dims[d];
        // The method's result comes back as a pointer, so it is narrowed through an integer of
        // pointer width before it is read as an error code.
        const auto result = t_ruv_err(t_ptr_int(ruv_object_method(m, _ruv_sym_setinfo, &wanted)));
        if (c.size) {
            EXPECT_EQ(result, 0) << c.type->s_name << " " << c.dimcount;
            EXPECT_EQ(m.info().size, c.size) << c.type->s_name;
            EXPECT_EQ(m.info().type, c.type);
        } else {
            EXPECT_NE(result, 0) << c.type->s_name << " " << c.dimcount << " " << c.planecount;
            EXPECT_NE(m.info().dimcount, 0);   // the matrix keeps its last description
        }
    }
}

TEST_F(MatrixInfo, CopiesConvertPlanesAndTypes)
{
    struct Case {
        t_symbol *from_type;
        std::vector<double> from;   // one pixel's planes
        t_symbol *to_type;
        std::vector<double> to;
    };
    // Going to four char planes, a missing alpha becomes 255 and a single grey is repeated. Other
    // plane counts copy by position, dropping extras and zeroing what is missing. Float to char
    // scales by 255, truncates and clamps: 0.5 gives 127.5, stored as 127, and 2.0 gives 255. Long
    // to char only clamps, so 300 becomes 255 and -4 becomes 0.
    const Case cases[] = {
        {_ruv_sym_char, {9}, _ruv_sym_char, {255, 9, 9, 9}},              // grey: opaque
        {_ruv_sym_char, {7, 9}, _ruv_sym_char, {7, 9, 9, 9}},             // alpha and grey
        {_ruv_sym_char, {1, 2, 3}, _ruv_sym_char, {255, 1, 2, 3}},        // red, green, blue: opaque
        {_ruv_sym_char, {1, 2, 3, 4, 5}, _ruv_sym_char, {1, 2, 3, 4}},
        {_ruv_sym_char, {1, 2, 3, 4}, _ruv_sym_char, {1, 2}},
        {_ruv_sym_char, {1, 2}, _ruv_sym_char, {1, 2, 0}},
        {_ruv_sym_float32, {0.5, 1.0, 2.0, -1.0}, _ruv_sym_char, {127, 255, 255, 0}},
        {_ruv_sym_long, {300, -4, 17, 255}, _ruv_sym_char, {255, 0, 17, 255}},
        {_ruv_sym_char, {255, 0, 51, 255}, _ruv_sym_float32, {1, 0, 0.2, 1}},
        {_ruv_sym_char, {255, 0, 51, 255}, _ruv_sym_long, {255, 0, 51, 255}},
    };
    for (const Case &c : cases) {
        const long from_planes = long(c.from.size()), to_planes = long(c.to.size());
        // The target starts as a single cell, so it must grow to the source's 3 by 2 while keeping
        // its own plane count and type.
        Matrix from({3, 2}, from_planes, c.from_type), to({1, 1}, to_planes, c.to_type);
        const t_ruv_matrix_info fi = from.info();
        // The six pixels are walked as one run, which relies on rows following each other without
        // padding.
        for (long p = 0; p < 6; ++p)
            for (long k = 0; k < from_planes; ++k) {
                // Pixel stride divided by planes is the element's width: four float planes give 16
                // / 4 = 4 bytes.
                unsigned char *e = from.data() + p * fi.dimstride[0] + k * (fi.dimstride[0] / from_planes);
                if (c.from_type == _ruv_sym_char)
                    *e = static_cast<unsigned char>(c.from[size_t(k)]);
                else if (c.from_type == _ruv_sym_long)
                    *reinterpret_cast<int32_t *>(e) = int32_t(c.from[size_t(k)]);
                else
                    *reinterpret_cast<float *>(e) = float(c.from[size_t(k)]);
            }
        ASSERT_EQ(ruv_object_method(to, _ruv_sym_frommatrix, from.get()), nullptr);
        // The description and data are read only after the copy, since the copy changes the
        // target's dimensions.
        const t_ruv_matrix_info ti = to.info();
        EXPECT_EQ(ti.dim[0], 3);   // the source's dimensions
        EXPECT_EQ(ti.dim[1], 2);
        EXPECT_EQ(ti.planecount, to_planes);
        EXPECT_EQ(ti.type, c.to_type);
        // Pixel 5 is the last of the six, at column 2 of row 1, so a copy that stopped early or
        // kept the single cell would show here.
        const unsigned char *last = to.data() + 5 * ti.dimstride[0];
        for (long k = 0; k < to_planes; ++k) {
            const unsigned char *e = last + k * (ti.dimstride[0] / to_planes);
            double got = *e;
            if (c.to_type == _ruv_sym_long)
                got = *reinterpret_cast<const int32_t *>(e);
            else if (c.to_type == _ruv_sym_float32)
                got = *reinterpret_cast<const float *>(e);
            // The tolerance is for the float row: 51 / 255 held as a float is not exactly the
            // double 0.2.
            EXPECT_NEAR(got, c.to[size_t(k)], 1e-6) << c.from_type->s_name << " " << from_planes << " planes to "
                                                    << c.to_type->s_name << " plane " << k;
        }
    }
}

// The lock's value is kept as given, not reduced to on or off, and each call returns the one
// before it: 0, then 1, then 7.
TEST_F(MatrixInfo, ALockOnlyMarksTheMatrix)
{
    Matrix m({2, 2});
    EXPECT_EQ(t_ptr_int(ruv_object_method(m, _ruv_sym_lock, (void *)1)), 0);
    EXPECT_EQ(t_ptr_int(ruv_object_method(m, _ruv_sym_lock, (void *)7)), 1);   // the previous state
    // With the lock set, a new description is still accepted: 5 * 2 cells of 4 bytes make 40.
    t_ruv_matrix_info wanted = m.info();
    wanted.dim[0] = 5;
    EXPECT_EQ(ruv_object_method(m, _ruv_sym_setinfo, &wanted), nullptr);
    EXPECT_EQ(m.info().size, 40);
    // Filled with nines first, so the zeros counted below can only come from the clear.
    m.fill(std::vector<unsigned char>(40, 9));
    EXPECT_EQ(ruv_object_method(m, _ruv_sym_clear), nullptr);
    EXPECT_EQ(std::count(m.data(), m.data() + 40, 0), 40);
    // Getting 7 back also shows that neither the new description nor the clear reset the lock.
    EXPECT_EQ(t_ptr_int(ruv_object_method(m, _ruv_sym_lock, (void *)0)), 7);
}
