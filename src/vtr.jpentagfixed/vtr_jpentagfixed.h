// The marker-tracking video object "vtr_jpentag30" (C++ only): the plug-in's matrix
// operator in the video extension, with one frame input, 30 overlay inputs
// and one output, all char with four planes (alpha, red, green, blue). Its
// "matrix_calc" hands each frame to the process's one compositor, which
// finds the markers and draws each overlay onto the marker whose number
// the overlay's attribute names; its attributes hold the settings and, per
// overlay, the last frame's results. All instances share the compositor,
// which is set up again whenever a frame's size or planes differ from its
// set-up; frames of all instances run one at a time.
#pragma once

#include <cstdint>

#include "ruvola/ruvola.h"

// Overlay records of an object; only the first _overlays_count carry attributes.
constexpr int VTR_OVERLAY_RECORDS = 128;

// One overlay's settings and last results.
struct _vtr_overlay {
    t_atom_long tagid;           // the marker number it is drawn onto; -1 never matches
    float xscaling, yscaling;    // its scalings on the marker
    float height;                // of its plane above the marker's
    float xoffset, yoffset;      // in marker sides
    float xcentre, ycentre;      // the centre of the overlay as drawn, in pixels; 0 when not found
    float area;                  // the marker's area in square pixels; 0 when not found
    t_atom_long is_found;        // 1 when its marker was in the last frame
};

// The video object.
struct _vtr_jpentagfixed {
    t_ruv_object ob;
    t_atom_long autoclear;              // clear the output before drawing
    t_atom_long livevideo;              // lowest byte non-zero: the output starts as the frame, else the chroma colour
    t_atom_long use_alphablending;
    t_atom_long suppress_antialiasing;
    t_atom_long chroma_r, chroma_g, chroma_b, chroma_a;
    t_atom_long correct_aspect_ratio;   // 0 none; positive and negative: the two corrections
    t_atom_long overlays;               // stored only
    _vtr_overlay overlay[VTR_OVERLAY_RECORDS];
};
typedef struct _vtr_jpentagfixed t_vtr_jpentagfixed;

extern int32_t _overlays_count;               // 30: overlay inputs, attribute groups, compositor markers
extern unsigned char _schedule_pentag_initialize;   // set the compositor up at the next frame
extern unsigned char _schedule_pentag_reset;        // close it at the next frame, then set it up again
extern void *_vtr_jpentagfixed_class;

// Registers the class with its matrix description, "matrix_calc" and attributes; 0. Once, from
// the bundle's entry.
t_ruv_err vtr_jpentagfixed_init(void);
// A new object with the default settings, or null when none can be had.
t_vtr_jpentagfixed *vtr_jpentagfixed_new(void);
// Closes the shared compositor and schedules its reset for the next frame of any instance.
void vtr_jpentagfixed_free(t_vtr_jpentagfixed *x);
// One frame: inputs (the frame, overlays 1..30) and outputs (the result) are lists of matrices.
// 0, or 0x494E5650 (a matrix missing), 0x4D53444D (an overlay's dimension count differs from
// the frame's) or 0x45524F52 (the output could not follow the frame, an overlay's type differs,
// matrices of other than four char planes, a set-up that failed); nothing is drawn then.
t_ruv_err vtr_jpentagfixed_matrix_calc(t_vtr_jpentagfixed *x, void *inputs, void *outputs);
// Brings the output to the frame's description (a new size schedules the compositor's reset),
// checks the overlays' type and clears the output when autoclear is on; 0, or 1 on failure.
// out_info receives the output's description as it then is.
long vtr_jpentagfixed_detect_matrix_change(t_vtr_jpentagfixed *x, const t_ruv_matrix_info *in_info, void *in_matrix,
                                           const t_ruv_matrix_info *overlay_info, void *const *overlay_matrix,
                                           t_ruv_matrix_info *out_info, void *out_matrix);
// Zeroes the four dimension-range rows of a conversion record.
void vtr_jpentagfixed_clear_conv(t_matrix_conv_info *conv);
