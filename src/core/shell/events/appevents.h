// Events that concern the application as a whole: activation, menu and
// toolbar commands, the font panel's choice, menu highlighting. The toolkit
// side turns each into an application event record and hands it to
// app_eventhandler once app_setup has installed it (the last start-up step).
#pragma once

#include "core/kernel/base/types.h"

// Kinds of application event, in the order app_setup installs them.
enum {
    APPEVENT_COMMAND = 0,        // a menu or toolbar command
    APPEVENT_FONTSELECTION = 1,  // the font panel reports a choice
    APPEVENT_ACTIVATED = 2,      // the application came to the front
    APPEVENT_DEACTIVATED = 3,    // another application came to the front
    APPEVENT_MENUTARGET = 4,     // a menu item is highlighted
    APPEVENT_MENUCLOSED = 5,
    APPEVENT_KINDS = 6,
};

// The answer that lets the system handle an event itself.
#define APPEVENT_NOTHANDLED (-9874)

// The four-character command that hides the application.
#define APPEVENT_COMMAND_HIDE 0x68696465   // 'hide'

// One application event. The font fields are used by font selections only.
typedef struct _appevent {
    long e_kind;
    long e_command;                // command identifier (command, menu target)
    long e_fonterror;              // non-zero: the font's name could not be read (the code)
    const char *e_fontname;        // the font's full name as the system gives it, or null
    long e_fontnamelength;         // its length in bytes
    char e_hasfontsize;
    double e_fontsize;
    char e_hasfontcolor;
    unsigned short e_fontcolor[3]; // red, green, blue from 0 to 65535
} t_appevent;

// Installs the handler for the six kinds above. Start-up's last step.
ZUN_EXTERN void app_setup(void);
// True once app_setup has run.
ZUN_EXTERN long app_installed(void);
// Handles one event: 0 when handled, APPEVENT_NOTHANDLED to let the system
// handle it (also before app_setup). Main thread.
ZUN_EXTERN long app_eventhandler(void *callref, const t_appevent *e, void *userdata);
