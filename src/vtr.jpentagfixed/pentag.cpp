// The compositor state and its settings: set-up for a frame size and a
// marker count (which also picks the smallest codebook holding that many
// markers), release, and the guarded setters and getters the video
// object calls on every frame.
#include "vtr.jpentagfixed/pentag.h"
#include "vtr.jpentagfixed/pentag_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "vtr.jpentagfixed/markerlib/ptg5_entry.h"

// Keeps one compositor state for the whole process, reached through these globals, which are null
// while nothing is set up. vek_pentag_init builds the input image, the work matrices, the record
// and its overlays, then starts the detector; vek_pentag_close undoes all of it and must run
// before another set-up. The vek_ calls act on the global record and mostly pass through the
// PenTag_ functions, which check the record and index they are given. A failed check prints its
// condition and leaves the state as it was.
PenTag *pPTG5 = nullptr;
image *imageIn = nullptr;
// Not part of the record: it can be set before set-up, and vek_pentag_close leaves it alone.
int chromaKeyColor[4] = {0, 0, 0, 0};
float *vtr_poi_matrixF = nullptr, *vtr_poi_matrixG = nullptr, *vtr_poi_matrixG2 = nullptr,
      *vtr_poi_matrixH = nullptr;
double *vtr_ehsvd_matrixA = nullptr;
double *vtr_ehsvd_matrixZ = nullptr;

namespace {

// What the globals point into while the compositor is set up.
struct Storage {
    std::unique_ptr<PenTag> record;
    // Four runs of nine floats, handed out by make_state at offsets 0, 9, 18 and 27. The globals
    // hold raw pointers into these vectors, so the vectors must not be resized while set up.
    std::vector<float> poi = std::vector<float>(4 * 9, 0.0f);
    std::vector<double> matrixA = std::vector<double>(162, 0.0);
    std::vector<double> matrixZ = std::vector<double>(81, 0.0);
    // The overlay records go with the record, also when the process ends set up.
    ~Storage()
    {
        // Walks the whole array rather than markerNum entries, because the count may have been
        // lowered below the number of overlays that exist. After vek_pentag_close the entries are
        // already null, so no overlay is released twice.
        if (record)
            for (image *&im : record->imageArray) {
                image_delete(im);
                im = nullptr;
            }
    }
};

std::unique_ptr<Storage> g_storage;

bool has_record(const PenTag *a) { return pentag_require(a != nullptr, "a != NULL"); }

// The record is tested first, since the bound is read from it. The bound is the current count, not
// the array's capacity, so lowering the count puts the higher slots out of reach.
bool overlay_index(const PenTag *a, int index)
{
    return has_record(a) && pentag_require(0 <= index && index < a->markerNum, "0<=marker_index && marker_index < a->markerNum");
}

bool set_up() { return pentag_require(pPTG5 != nullptr, "pPTG5 != NULL"); }

// A heap record of the given size, or null after the allocation message.
image *new_image(int width, int height, int depth)
{
    // Zero-filled, so the data pointer starts out null; the test after image_create is how a
    // failed pixel allocation is noticed.
    image *im = static_cast<image *>(calloc(1, sizeof(image)));
    if (!im) {
        fputs("Cannot allocate memory.\n", stderr);
        return nullptr;
    }
    image_create(im, width, height, depth);
    if (!im->data) {
        image_delete(im);
        return nullptr;
    }
    return im;
}

// Each comparison adds one: up to 48 markers give 0, 49 to 83 give 1, 84 to 162 give 2 and more
// give 3. For 100 markers the sum is 1 + 1 + 0 = 2.
int codebook_index(int marker_count) { return (marker_count >= 49) + (marker_count >= 84) + (marker_count >= 163); }

// Makes imageIn, the work matrices and the record; false when memory failed.
bool make_state(int width, int height)
{
    // Made before the record, so a failure here leaves pPTG5 null and vek_pentag_close takes its
    // short path.
    imageIn = new_image(width, height, 3);
    if (!imageIn)
        return false;
    imageIn->colour = 1;
    g_storage = std::make_unique<Storage>();
    // PenTag_create sets only the count and the input image. The null overlay slots, which the
    // release loops and vek_pentag_set_marker_count rely on, come from the zero fill.
    g_storage->record = std::make_unique<PenTag>();   // zero-filled
    float *poi = g_storage->poi.data();
    vtr_poi_matrixF = poi;
    vtr_poi_matrixG = poi + 9;
    vtr_poi_matrixG2 = poi + 18;
    vtr_poi_matrixH = poi + 27;
    vtr_ehsvd_matrixA = g_storage->matrixA.data();
    vtr_ehsvd_matrixZ = g_storage->matrixZ.data();
    pPTG5 = g_storage->record.get();
    PenTag_create(pPTG5, imageIn);
    return true;
}

} // namespace

// Reports and returns the result instead of aborting, so the caller must branch on it.
bool pentag_require(bool holds, const char *condition)
{
    if (!holds)
        printf("vtr.jpentag30: %s\n", condition);
    return holds;
}

int vek_pentag_init(int width, int height, int depth, int marker_count)
{
    // A second set-up without a close is refused here, before anything is allocated, and the
    // running state stays intact.
    if (!pentag_require(0 < marker_count && marker_count <= PENTAG_MAX_MARKERS, "0 < marker_count && marker_count <= 210") ||
        !pentag_require(pPTG5 == nullptr, "pPTG5 == NULL"))
        return -1;
    if (!make_state(width, height)) {
        vek_pentag_close();
        return -1;
    }
    for (int i = 0; i < marker_count; ++i) {
        image *overlay = new_image(width, height, depth);
        if (!overlay) {
            vek_pentag_close();
            return -1;
        }
        // Adding comes before the setters: it raises markerNum to i + 1, which makes index i valid
        // for them. From here the overlay is also in the array, so a later failure releases it
        // through vek_pentag_close.
        PenTag_add_image_frame(pPTG5, overlay);
        PenTag_set_overlay_image_height(pPTG5, i, 0.0f);
        PenTag_set_overlay_image_xscaling(pPTG5, i, 0.0f);
        PenTag_set_overlay_image_yscaling(pPTG5, i, 0.0f);
        PenTag_set_overlay_image_xoffset(pPTG5, i, 0.0f);
        PenTag_set_overlay_image_yoffset(pPTG5, i, 0.0f);
    }
    // The detector works on imageIn, whatever the frame's depth.
    if (PenTag_init(pPTG5, width, height, 3, codebook_index(marker_count)) != 0) {
        vek_pentag_close();
        return -1;
    }
    return 0;
}

// Serves both the normal end and the failure paths of vek_pentag_init, so it has to cope with a
// partly built state.
void vek_pentag_close()
{
    if (!pPTG5) {
        image_delete(imageIn);   // a set-up that failed before its record
        imageIn = nullptr;
        return;
    }
    image_delete(imageIn);
    imageIn = nullptr;
    // Covers every slot whatever the count, and nulls each one so that the Storage destructor does
    // not meet a stale pointer.
    for (int i = 0; i < PENTAG_MAX_NUM; ++i) {
        image_delete(pPTG5->imageArray[i]);
        pPTG5->imageArray[i] = nullptr;
    }
    pPTG5->markerNum = 0;
    // The detector is closed while the record still exists; only then is the record freed, and the
    // matrix pointers into the same storage are cleared with it.
    PenTag_delete(pPTG5);
    pPTG5 = nullptr;
    g_storage.reset();
    vtr_poi_matrixF = vtr_poi_matrixG = vtr_poi_matrixG2 = vtr_poi_matrixH = nullptr;
    vtr_ehsvd_matrixA = vtr_ehsvd_matrixZ = nullptr;
}

// Without a set-up this does nothing and prints nothing, unlike the setters that go through
// set_up(). Any non-zero value is stored as 1.
void vek_pentag_use_antialiasing(int on)
{
    if (pPTG5)
        pPTG5->useAntialiasing = on != 0;
}

// -1 means nothing is set up, which keeps it distinct from 0 for off.
int vek_pentag_get_antialiasing() { return pPTG5 ? pPTG5->useAntialiasing : -1; }

void vek_pentag_use_alphablending(int on)
{
    if (pPTG5)
        pPTG5->useAlphablending = on != 0;
}

int vek_pentag_get_alphablending() { return pPTG5 ? pPTG5->useAlphablending : -1; }

void vek_pentag_set_chromakey_color(int red, int green, int blue, int alpha)
{
    // The attribute values arrive unchecked from the user: clamped, not refused.
    const int values[4] = {red, green, blue, alpha};
    // For example, 300 becomes 255 and -5 becomes 0.
    for (int k = 0; k < 4; ++k)
        chromaKeyColor[k] = std::clamp(values[k], 0, 255);
}

void vek_pentag_set_correct_aspect_ratio(int mode)
{
    // Stored as given, not reduced to 0 or 1 like the two switches above; PenTag_init puts it back
    // to 0.
    if (set_up())
        pPTG5->correctAspectRatio = mode;
}

void vek_pentag_get_image_count(int *count)
{
    if (set_up() && pentag_require(count != nullptr, "count != NULL"))
        *count = pPTG5->markerNum;
}

void vek_pentag_set_marker_count(int count)
{
    if (!set_up() || !pentag_require(0 <= count && count < PENTAG_MAX_NUM, "0 <= count && count < PENTAG_MAX_NUM"))
        return;
    // Only as many overlays as have records: their records are written through later.
    if (!pentag_require(count == 0 || pPTG5->imageArray[count - 1] != nullptr, "a->imageArray[count - 1] != NULL"))
        return;
    PenTag_set_marker_count(pPTG5, count);
}

void vek_pentag_set_marker_id(int index, int id)
{
    if (set_up())
        PenTag_set_marker_id(pPTG5, index, id);
}

void vek_pentag_set_overlay_image_parameters(int index, float height, float xscaling, float yscaling,
                                             float xoffset, float yoffset, int imwidth, int imheight,
                                             int imdepth)
{
    if (!set_up() || !overlay_index(pPTG5, index))
        return;
    // The five placement values are stored before the image size is checked, so a refused size or
    // depth still leaves them changed.
    PenTag_set_overlay_image_height(pPTG5, index, height);
    PenTag_set_overlay_image_xscaling(pPTG5, index, xscaling);
    PenTag_set_overlay_image_yscaling(pPTG5, index, yscaling);
    PenTag_set_overlay_image_xoffset(pPTG5, index, xoffset);
    PenTag_set_overlay_image_yoffset(pPTG5, index, yoffset);
    PenTag_set_overlay_image_attributes(pPTG5, index, imwidth, imheight, imdepth);
}

void vek_pentag_get_marker_status(int index, int *is_detected, int *xcentre, int *ycentre, int *size_estimate)
{
    // With a null among the four pointers, none of the outputs is written. Past this point they
    // are zeroed first, so a missing set-up, a bad index or an undetected marker all read as
    // zeros.
    if (!pentag_require(is_detected != nullptr, "is_detected != NULL") || !pentag_require(xcentre != nullptr, "xcentre != NULL") ||
        !pentag_require(ycentre != nullptr, "ycentre != NULL") ||
        !pentag_require(size_estimate != nullptr, "size_estimate != NULL"))
        return;
    *is_detected = *xcentre = *ycentre = *size_estimate = 0;
    if (!set_up() || !overlay_index(pPTG5, index) || !pPTG5->isDetected[index])
        return;
    *is_detected = 1;
    *xcentre = pPTG5->xCentre[index];
    *ycentre = pPTG5->yCentre[index];
    *size_estimate = pPTG5->sizeEstimate[index];
}

void PenTag_create(PenTag *a)
{
    if (has_record(a))
        a->markerNum = 0;
}

void PenTag_create(PenTag *a, image *frame)
{
    if (!has_record(a))
        return;
    a->markerNum = 0;
    a->inputImage = frame;
}

// Returns the result of init_ptg5, but sets the codebook, the filtering and the switch defaults
// even when that failed; vek_pentag_init closes everything on a non-zero result.
int PenTag_init(PenTag *a, int width, int height, int depth, int codebook_index)
{
    if (!has_record(a))
        return -1;
    const int result = init_ptg5(width, height, depth);
    ptg5_set_codebook_size(codebook_index);
    ptg5_set_filtering_mode(1);
    a->correctAspectRatio = 0;
    a->useAlphablending = 1;
    a->useAntialiasing = 1;
    return result;
}

// Closes the detector only; the record and its overlays are released by vek_pentag_close.
void PenTag_delete(PenTag *a)
{
    if (has_record(a))
        close_ptg5();
}

void PenTag_set_marker_count(PenTag *a, int count)
{
    // Checks the range but not whether the slots hold overlays; vek_pentag_set_marker_count adds
    // that test.
    if (has_record(a) && pentag_require(0 <= count && count < PENTAG_MAX_NUM, "0 <= count && count < PENTAG_MAX_NUM"))
        a->markerNum = count;
}

// A return of 0 can mean no markers or a failed check; after a failed check *count is left
// untouched.
int PenTag_get_marker_count(PenTag *a, int *count)
{
    if (!has_record(a) || !pentag_require(0 <= a->markerNum && a->markerNum < PENTAG_MAX_NUM,
                                   "0 <= a->markerNum && a->markerNum < PENTAG_MAX_NUM"))
        return 0;
    if (count)
        *count = a->markerNum;
    return a->markerNum;
}

// Stores the pointer, not a copy, at the old count. For the global record, vek_pentag_close later
// deletes the image, so it must not be freed elsewhere.
void PenTag_add_image_frame(PenTag *a, image *im)
{
    if (has_record(a) && pentag_require(im != nullptr, "im != NULL") &&
        pentag_require(a->markerNum < PENTAG_MAX_NUM, "a->markerNum < PENTAG_MAX_NUM"))
        a->imageArray[a->markerNum++] = im;
}

void PenTag_set_image_frame(PenTag *a, int index, image *im)
{
    if (pentag_require(im != nullptr, "im != NULL") && overlay_index(a, index))
        a->imageArray[index] = im;
}

// The returned pointer still belongs to the record. The optional im receives the same pointer, and
// keeps its old value on failure.
image *PenTag_get_image_frame(PenTag *a, int index, image **im)
{
    if (!overlay_index(a, index) || !pentag_require(a->imageArray[index] != nullptr, "*im != NULL"))
        return nullptr;
    if (im)
        *im = a->imageArray[index];
    return a->imageArray[index];
}

void PenTag_set_marker_id(PenTag *a, int index, int id)
{
    if (overlay_index(a, index))
        a->markerId[index] = id;
}

void PenTag_set_overlay_image_height(PenTag *a, int index, float value)
{
    if (overlay_index(a, index))
        a->overlayHeight[index] = value;
}

void PenTag_set_overlay_image_xscaling(PenTag *a, int index, float value)
{
    if (overlay_index(a, index))
        a->overlayXScaling[index] = value;
}

void PenTag_set_overlay_image_yscaling(PenTag *a, int index, float value)
{
    if (overlay_index(a, index))
        a->overlayYScaling[index] = value;
}

void PenTag_set_overlay_image_xoffset(PenTag *a, int index, float value)
{
    if (overlay_index(a, index))
        a->overlayXOffset[index] = value;
}

void PenTag_set_overlay_image_yoffset(PenTag *a, int index, float value)
{
    if (overlay_index(a, index))
        a->overlayYOffset[index] = value;
}

void PenTag_set_overlay_image_attributes(PenTag *a, int index, int imwidth, int imlength, int imdepth)
{
    if (!overlay_index(a, index) || !pentag_require(imwidth > 0, "imwidth>0") || !pentag_require(imlength > 0, "imlength>0") ||
        !pentag_require(imdepth == 1 || imdepth == 3 || imdepth == 4, "imdepth == 1 || imdepth == 3 || imdepth == 4"))
        return;
    image *im = a->imageArray[index];
    if (!pentag_require(im != nullptr, "*im != NULL"))
        return;
    // Only the description of the image changes; its pixel buffer is neither allocated nor resized
    // here.
    im->width = imwidth;
    im->height = imlength;
    im->depth = imdepth;
}
