// The web view controller: one for each native web view, driving the page
// that the web view helper draws for it and reporting back to its context
// (the box) through plain callbacks, on the main thread. The helper is one
// program for the whole process, started with the first controller; when
// it ends, every controller reports "gone" and does nothing more, and the
// next controller made starts a new helper. For the runtime's web views
// alone; not offered to plug-ins. C++ only.
#pragma once

struct ZunWeb;

// The callbacks, each called with the controller's context first. Texts
// are UTF-8, at most 1,023 bytes, and live only for the call.
typedef void (*t_zunweb_titlecallback)(void *context, const char *title);
typedef void (*t_zunweb_resourcecallback)(void *context, long requested, long finished, long failed);
typedef void (*t_zunweb_historycallback)(void *context, const char *address);
typedef void (*t_zunweb_errorcallback)(void *context, const char *description);
// flag 0: a "zun:" link, 1: a "zunmessage:" link; text is what follows the scheme.
typedef void (*t_zunweb_linkcallback)(void *context, long flag, const char *text);
// The helper ended: the controller's page is gone with it.
typedef void (*t_zunweb_gonecallback)(void *context);

// A controller for a page embedded in the X window (a plug made in the
// helper), reporting to context; null when no helper could be started.
ZunWeb *NewZunWebInstance(unsigned long window, void *context);
// Ends the controller and its page. Null does nothing.
void FreeZunWebInstance(ZunWeb *c);

// Loads an address: the empty text is a blank page; a text starting with
// "zun:" or "zunmessage:" is not loaded but handed to the link callback
// (flag 0 or 1) with the rest of the text, unchanged; any other address is
// completed as typed ones are ("foo" is http://foo.com) and loaded.
void LoadURL(ZunWeb *c, const char *address);
// The page's main frame scrolls exactly when flag is non-zero.
void SetScrollbars(ZunWeb *c, long flag);
// Reloads a loaded page that is not loading anew.
void Reload(ZunWeb *c);
// Finds the next (previous) match of text in the page; newsearch starts a
// new search from the page's start rather than stepping from the last match.
void SearchForward(ZunWeb *c, const char *text, long newsearch);
void SearchBackward(ZunWeb *c, const char *text, long newsearch);
// Copies the page's selection to the clipboard.
void CopySelected(ZunWeb *c);

void SetTitleCallback(ZunWeb *c, t_zunweb_titlecallback fn);
void SetResourceCallback(ZunWeb *c, t_zunweb_resourcecallback fn);
void SetHistoryCallback(ZunWeb *c, t_zunweb_historycallback fn);
void SetErrorCallback(ZunWeb *c, t_zunweb_errorcallback fn);
void SetZunUrlCallback(ZunWeb *c, t_zunweb_linkcallback fn);
void SetGoneCallback(ZunWeb *c, t_zunweb_gonecallback fn);

// File pages inside the folder (an absolute path) may read the files
// beside them: the documentation's pages take their styles that way. Every
// other page stays in its own file.
void zunweb_trustfolder(const char *folder);
