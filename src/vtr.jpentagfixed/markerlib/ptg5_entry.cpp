// The flat entry functions: each forwards to the library function of the
// same name or reads or writes a switch.
#include "vtr.jpentagfixed/markerlib/ptg5_entry.h"

#include <vector>

#include "vtr.jpentagfixed/markerlib/featype1.h"
#include "vtr.jpentagfixed/markerlib/ptg5.h"
#include "vtr.jpentagfixed/markerlib/ptg5_coding.h"
#include "vtr.jpentagfixed/markerlib/ptg5_marker.h"

namespace ptg5 = nmspce_ptg5;

extern "C" {

// Gives the namespaced detector C linkage, so every caller shares its one process-wide state and a
// setting written here replaces the previous one for all of them. The ptg5:: qualifier in the
// bodies is essential: without it, a call would name the global function itself and recurse. Most
// functions pass arguments through unchanged, so the preconditions of the library functions apply
// here too.
int init_ptg5(int width, int height, int depth) { return static_cast<signed char>(ptg5::init_ptg5(width, height, depth)); }

void close_ptg5(void) { ptg5::close_ptg5(); }

int ptg5_create_marker(int marker_number, int unused, unsigned char *image)
{
    return ptg5::ptg5_create_marker(marker_number, unused, image);
}

int ptg5_set_codebook_size(int size_index) { return ptg5::ptg5_set_codebook_size(size_index); }

void pentag_set_switch(int number, char value) { ptg5::pentag_set_switch(number, value); }

// The flag is stored unsigned and read back signed, so -1, stored as 255, comes back as -1.
int pentag_get_setting_use_full_res(void) { return static_cast<signed char>(ptg5::ptg5_fea1_find_full_res_on); }

void pentag_set_setting_use_full_res(char value)
{
    ptg5::ptg5_fea1_find_full_res_on = static_cast<unsigned char>(value);
}

int pentag_get_setting_repair_broken_border(void)
{
    // Speaks for all three repair switches only while they are equal; setting 11 or 12 through
    // pentag_set_switch does not show here.
    return static_cast<signed char>(ptg5::quad_find_mode_missing_corner_on);
}

void pentag_set_setting_repair_broken_border(char value)
{
    const auto v = static_cast<unsigned char>(value);
    ptg5::quad_find_mode_broken_side_on = v;
    ptg5::quad_find_mode_border_chopping_side_on = v;
    ptg5::quad_find_mode_missing_corner_on = v;
}

void ptg5_set_filtering_mode(char mode) { ptg5::ptg5_set_filtering_mode(mode); }

void ptg5_set_filter_parameters(float maxdev, float unused1, float unused2, float unused3, float unused4)
{
    ptg5::ptg5_set_filter_parameters(maxdev, unused1, unused2, unused3, unused4);
}

void ptg5_set_output_image_mode(void) { ptg5::ptg5_set_output_image_mode(); }

void ptg5_clear_output_image_mode(void) { ptg5::ptg5_clear_output_image_mode(); }

int ptg5_find_marker(const unsigned char *frame, char colour, int *ids, double *x0, double *y0, double *x1,
                     double *y1, double *x2, double *y2, double *x3, double *y3, double *size, int *count)
{
    return ptg5::ptg5_find_marker(frame, colour, ids, x0, y0, x1, y1, x2, y2, x3, y3, size, count);
}

void ptg5_get_marker_homography(int position, float *h0, float *h1, float *h2, float *h3, float *h4, float *h5,
                                float *h6, float *h7, float *h8)
{
    ptg5::ptg5_get_marker_homography(position, h0, h1, h2, h3, h4, h5, h6, h7, h8);
}

int ptg5_find_marker_presence(const unsigned char *frame, char colour, int *ids, int *count)
{
    // Room for as many results as the compositor's arrays, above the detector's limit.
    constexpr size_t room = 1024;
    // Raising PTG5_MAX_RESULTS above 1024 stops the build here instead of letting the detector
    // write past the scratch arrays.
    static_assert(room >= size_t(ptg5::PTG5_MAX_RESULTS));
    // One block holds nine arrays of 1024 doubles: eight corner coordinates, then the sizes from a
    // + 8 * room. It is freed on return, while ids and count go straight to the caller's memory.
    std::vector<double> corners(9 * room);
    double *a = corners.data();
    return ptg5::ptg5_find_marker(frame, colour, ids, a, a + room, a + 2 * room, a + 3 * room, a + 4 * room,
                                  a + 5 * room, a + 6 * room, a + 7 * room, a + 8 * room, count);
}

} // extern "C"
