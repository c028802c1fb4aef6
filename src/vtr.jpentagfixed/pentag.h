// The overlay compositor's state: one `PenTag` record per process holding,
// for every overlay, the marker number it is drawn onto, its placement,
// the size record of its image and the last frame's result, with the
// globals that go with it. The video object sets the state before each
// frame and reads the results after it; frames of all instances run one
// at a time. A broken precondition is refused with its condition text on
// standard output and never ends the process. C++ only.
#pragma once

#include "vtr.jpentagfixed/image.h"

// Capacity of every per-overlay array.
constexpr int PENTAG_MAX_NUM = 2048;
// Overlays one set-up takes at most: the detector's results a frame.
constexpr int PENTAG_MAX_MARKERS = 210;

// The compositor state.
struct PenTag {
    image *inputImage;                        // the frame image (imageIn)
    int correctAspectRatio;                   // 0 none; positive and negative: the two corrections
    int useAntialiasing;                      // 1: overlay edges antialiased
    int useAlphablending;                     // 1: overlay pixels blended by their alpha byte
    int markerId[PENTAG_MAX_NUM];             // marker number overlay i is drawn onto
    float overlayXScaling[PENTAG_MAX_NUM];
    float overlayYScaling[PENTAG_MAX_NUM];
    float overlayHeight[PENTAG_MAX_NUM];      // height of the overlay plane above the marker
    float overlayXOffset[PENTAG_MAX_NUM];
    float overlayYOffset[PENTAG_MAX_NUM];
    image *imageArray[PENTAG_MAX_NUM];        // overlay i's size record (width, height, depth)
    int markerNum;                            // overlays set up
    int isDetected[PENTAG_MAX_NUM];           // 1 when overlay i's marker was in the last frame
    int xCentre[PENTAG_MAX_NUM];              // centre of overlay i as drawn, in pixels
    int yCentre[PENTAG_MAX_NUM];
    int sizeEstimate[PENTAG_MAX_NUM];         // the found marker's area in square pixels
};

extern PenTag *pPTG5;              // the compositor state; null while not set up
extern image *imageIn;             // the frame copy the detector reads: depth 3, colour 1
extern int chromaKeyColor[4];      // red, green, blue, alpha of the background without live video
extern float *vtr_poi_matrixF, *vtr_poi_matrixG, *vtr_poi_matrixG2, *vtr_poi_matrixH;   // 9 floats each
extern double *vtr_ehsvd_matrixA;  // 162 doubles
extern double *vtr_ehsvd_matrixZ;  // 81 doubles

// ---- Flat operations

// Sets the compositor up for frames of width x height and marker_count (1..210) overlays, with
// its detector and the codebook that count needs; 0, or -1 when refused or not set up.
int vek_pentag_init(int width, int height, int depth, int marker_count);
// Releases the compositor and its detector; nothing when not set up. The chroma key stays.
void vek_pentag_close();
// Antialiased overlay edges on (1 for any non-zero) or off; nothing when not set up.
void vek_pentag_use_antialiasing(int on);
// useAntialiasing, or -1 when not set up.
int vek_pentag_get_antialiasing();
// Alpha blending on (1 for any non-zero) or off; nothing when not set up.
void vek_pentag_use_alphablending(int on);
// useAlphablending, or -1 when not set up.
int vek_pentag_get_alphablending();
// Stores the chroma key, each value clamped to 0..255; works also when not set up.
void vek_pentag_set_chromakey_color(int red, int green, int blue, int alpha);
// Stores the aspect correction mode unchanged.
void vek_pentag_set_correct_aspect_ratio(int mode);
// Writes markerNum to *count.
void vek_pentag_get_image_count(int *count);
// Sets markerNum: at most the number of overlay records set up.
void vek_pentag_set_marker_count(int count);
// Stores the marker number of overlay index (0 <= index < markerNum).
void vek_pentag_set_marker_id(int index, int id);
// Stores overlay index's placement and its image's size (width, height, depth 1, 3 or 4).
void vek_pentag_set_overlay_image_parameters(int index, float height, float xscaling, float yscaling,
                                             float xoffset, float yoffset, int imwidth, int imheight,
                                             int imdepth);
// Overlay index's last result: all four 0 unless its marker was found.
void vek_pentag_get_marker_status(int index, int *is_detected, int *xcentre, int *ycentre, int *size_estimate);

// ---- Container operations on a record

// markerNum = 0.
void PenTag_create(PenTag *a);
// markerNum = 0, inputImage = frame.
void PenTag_create(PenTag *a, image *frame);
// Sets the detector up (depth bytes a pixel), selects the codebook, turns filtering on, and
// sets no aspect correction, alpha blending and antialiasing; the detector's result.
int PenTag_init(PenTag *a, int width, int height, int depth, int codebook_index);
// Releases the detector.
void PenTag_delete(PenTag *a);
// markerNum = count (0 <= count < PENTAG_MAX_NUM).
void PenTag_set_marker_count(PenTag *a, int count);
// Writes markerNum to *count and returns it.
int PenTag_get_marker_count(PenTag *a, int *count);
// Appends an overlay record at markerNum and counts it.
void PenTag_add_image_frame(PenTag *a, image *im);
// Replaces the record of overlay index.
void PenTag_set_image_frame(PenTag *a, int index, image *im);
// Writes the record of overlay index to *im and returns it; null when refused.
image *PenTag_get_image_frame(PenTag *a, int index, image **im);
// Stores the marker number of overlay index (0 <= index < markerNum).
void PenTag_set_marker_id(PenTag *a, int index, int id);
// Store one placement value of overlay index.
void PenTag_set_overlay_image_height(PenTag *a, int index, float value);
void PenTag_set_overlay_image_xscaling(PenTag *a, int index, float value);
void PenTag_set_overlay_image_yscaling(PenTag *a, int index, float value);
void PenTag_set_overlay_image_xoffset(PenTag *a, int index, float value);
void PenTag_set_overlay_image_yoffset(PenTag *a, int index, float value);
// Writes the size of overlay index's record (not its colour flag, not its pixels).
void PenTag_set_overlay_image_attributes(PenTag *a, int index, int imwidth, int imlength, int imdepth);
