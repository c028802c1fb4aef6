// The four core application requests (open application, open documents,
// print documents, quit) as events with a list of files and a reply, their
// handlers, and the routines that walk an event's files and fill its reply.
// The toolkit side of the program builds the events (a second launch, files
// handed over by the desktop, the system's quit) and dispatches them.
#pragma once

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/types.h"
#include "core/files/paths/path.h"

// Event identifiers (four-character codes of the class 'aevt').
#define AE_OPENAPPLICATION 0x6f617070   // 'oapp'
#define AE_OPENDOCUMENTS 0x6f646f63     // 'odoc'
#define AE_PRINTDOCUMENTS 0x70646f63    // 'pdoc'
#define AE_QUIT 0x71756974              // 'quit'

// Reply keywords and types.
#define AE_KEY_ERRORTEXT 0x65727273     // 'errs'
#define AE_KEY_ERRORNUMBER 0x6572726e   // 'errn'
#define AE_KEY_DIRECT 0x2d2d2d2d        // '----'
#define AE_TYPE_TEXT 0x54455854         // 'TEXT'
#define AE_TYPE_SHORT 0x73686f72        // 'shor'

// Results.
#define AE_ERR_NOTHANDLED (-1708)       // no handler for the event
#define AE_ERR_NODIRECTOBJECT (-1701)   // the event has no file list
#define AE_ERR_USERCANCELED (-128)      // the quit was refused

// One request: its identifier and its direct object, a list of files.
typedef struct _ae_event {
    uint32_t e_id;
    long e_count;
    const t_fsref *e_files;   // e_count references; null for no list
} t_ae_event;

// Most parameters a reply holds.
#define AE_MAXPARAMS 4

typedef struct _ae_param {
    uint32_t p_keyword;
    uint32_t p_type;
    t_handle p_data;          // owned by the reply
} t_ae_param;

// The answer to a request; start from a zeroed record, release with
// ae_reply_clear.
typedef struct _ae_reply {
    long r_count;
    t_ae_param r_params[AE_MAXPARAMS];
} t_ae_reply;

// The handler of one request: (event, reply, reference constant) → result.
typedef short (*t_ae_handler)(const t_ae_event *e, t_ae_reply *reply, long refcon);
// The routine sysiac_iterate calls with each file; false stops the walk.
typedef long (*t_ae_filefn)(const t_fsref *ref);

// Installs the four handlers, open application first; 0, or 1 when an
// installation fails (the rest are then not installed). Main thread.
ZUN_EXTERN short ae_init(void);
// Hands the event to its handler: the handler's result, AE_ERR_NOTHANDLED
// when none is installed for it. Main thread.
ZUN_EXTERN short ae_dispatch(const t_ae_event *e, t_ae_reply *reply, long refcon);
// The handlers: open application does nothing; open documents opens each
// file like a dropped file and stops at the first that fails; print documents
// posts an internal error per file; quit runs the quit sequence and answers
// AE_ERR_USERCANCELED when it did not go ahead.
ZUN_EXTERN short ae_appopen(const t_ae_event *e, t_ae_reply *reply, long refcon);
ZUN_EXTERN short ae_docopen(const t_ae_event *e, t_ae_reply *reply, long refcon);
ZUN_EXTERN short ae_docprint(const t_ae_event *e, t_ae_reply *reply, long refcon);
ZUN_EXTERN short ae_quit(const t_ae_event *e, t_ae_reply *reply, long refcon);

// Makes the event current (for the reply writers) and calls fn with each of
// its files: 0, -1 when fn stopped the walk, AE_ERR_NODIRECTOBJECT without a
// list.
ZUN_EXTERN short sysiac_iterate(const t_ae_event *e, t_ae_reply *reply, long refcon, t_ae_filefn fn);
// Puts the text under 'errs' and, when that went in, the number under 'errn'
// into the current event's reply; true when both went in.
ZUN_EXTERN long sysiac_returnerror(short number, const char *text);
// Puts a text (copied) under '----' into the current reply; true on success.
ZUN_EXTERN long sysiac_returntext(t_handle text);
// The parameter writers: a 'TEXT' parameter holding a copy of the handle, a
// length-prefixed string, a 2-byte value; and a new handle of exactly a
// length-prefixed string's bytes.
ZUN_EXTERN long sysiac_pushtextparam(t_handle text, uint32_t keyword);
ZUN_EXTERN long sysiac_pushstringparam(const unsigned char *pstring, uint32_t keyword);
ZUN_EXTERN long sysiac_pushshortparam(short value, uint32_t keyword);
ZUN_EXTERN long sysiac_stringtotext(const unsigned char *pstring, t_handle *out);
// Frees a reply's parameters and empties it.
ZUN_EXTERN void ae_reply_clear(t_ae_reply *reply);
// The parameter under keyword, or null.
ZUN_EXTERN const t_ae_param *ae_reply_find(const t_ae_reply *reply, uint32_t keyword);
