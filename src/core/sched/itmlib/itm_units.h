// Time units and their conversions: milliseconds, hh:mm:ss, hertz, samples
// (fixed units) and ticks, bars.beats.units and note values (tempo-relative
// units, on a transport's tempo, sample rate, time signature and origin).
// Parsing turns atoms or text into ticks and milliseconds, formatting turns
// a value back into atoms. Same thread as the transport.
#pragma once

#include "core/kernel/base/types.h"

struct _itm;

// The eight units (symbols): "ms", "hh:mm:ss", "hz", "samples" (fixed) and
// "ticks", "bars.beats.units", "bbu", "notevalues".

// Flags of parsing and formatting (the same bits as a time value's flags).
enum ZUN_ENUM_TYPE(long) {
    ITM_PARSE_POSITION = 0x1,    // bars and beats count from 1, from the time-signature origin
    ITM_PARSE_TICKS = 0x2,       // results in ticks
    ITM_PARSE_MS = 0x4,          // results in milliseconds
    ITM_FORMAT_NOUNIT = 0x1000,  // formatting leaves out the unit symbol
    ITM_PARSE_POSITIVE = 0x4000, // negative results become 0
};

// Parses count atoms into ticks and ms (both start at 0) and the unit they
// were given in; when they were entered in bars.beats.units, bbu (three
// longs) gets them as entered and *isbbu 1. Outputs may be null. 0, or -1
// for count 0.
ZUN_EXTERN long itm_parse(struct _itm *x, long ac, const t_atom *av, long flags, double *ticks, double *ms,
                          t_symbol **unit, long *bbu, long *isbbu);
// Atoms for the value in the unit, followed by the unit unless
// ITM_FORMAT_NOUNIT: caller storage (*ac > 0 and *av given) is filled up to
// *ac, else a block is allocated that the caller frees (sysmem_freeptr).
// An unknown unit writes nothing (*ac 0).
ZUN_EXTERN long itm_format(struct _itm *x, double ms, double ticks, long flags, t_symbol *unit, long *ac,
                           t_atom **av);

// Conversions at the transport's tempo and sample rate.
ZUN_EXTERN double itm_tickstoms(struct _itm *x, double ticks);
ZUN_EXTERN double itm_mstoticks(struct _itm *x, double ms);
ZUN_EXTERN double itm_sampstoms(struct _itm *x, double samples);
ZUN_EXTERN double itm_mstosamps(struct _itm *x, double ms);
// 0 for 0 ticks, else the samples the ticks last, truncated.
ZUN_EXTERN long itm_tickstosamps(struct _itm *x, double ticks);

// Ticks and bars, beats and units (ticks within the beat) under a time
// signature with resolution res: as a duration counting from 0, or as a
// position counting bars and beats from 1.
ZUN_EXTERN void itm_tickstobarbeatunits_timesig(double ticks, long numerator, long denominator, double res,
                                                long *bars, long *beats, double *units, long position);
ZUN_EXTERN void itm_barbeatunitstoticks_timesig(long bars, long beats, double units, long numerator,
                                                long denominator, double res, double *ticks, long position);
// The same on the transport: a position counts from its time-signature origin.
ZUN_EXTERN void itm_tickstobarbeatunits(struct _itm *x, double ticks, long *bars, long *beats, double *units,
                                        long position);
ZUN_EXTERN void itm_barbeatunitstoticks(struct _itm *x, long bars, long beats, double units, double *ticks,
                                        long position);

// 1 for the four fixed units, else 0.
ZUN_EXTERN long itm_isunitfixed(t_symbol *unit);
// 1 for the eight units, else 0.
ZUN_EXTERN long itm_validunit(t_symbol *unit);
