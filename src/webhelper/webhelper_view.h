// One web view of the helper: a GtkPlug embedded in the program's window
// that holds a WebKitWebView, its signals turned into the helper's messages
// to the program (titles, addresses, errors, resource counts, links) and
// the program's requests applied to it (load, reload, scrolling, find,
// copy). The helper's main loop owns every view. C++ only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

// Writes one line to the program.
using HelperSend = std::function<void(const std::string &line)>;

class HelperView {
public:
    // A view embedded in the X window of the program, reporting under id.
    // Folders whose file pages may read files beside them come in trusted.
    HelperView(uint32_t id, unsigned long window, const HelperSend &send, const std::vector<std::string> &trusted);
    ~HelperView();
    HelperView(const HelperView &) = delete;
    HelperView &operator=(const HelperView &) = delete;

    void load(const std::string &address);
    // Reloads a page that is loaded and not loading anew.
    void reload();
    void setScrollbars(bool on);
    // The next (previous) match of text; fresh starts a new search.
    void find(const std::string &text, bool backwards, bool fresh);
    void copy();

private:
    static gboolean decidePolicy(WebKitWebView *web, WebKitPolicyDecision *d, WebKitPolicyDecisionType type,
                                 gpointer self);
    static void titleChanged(GObject *web, GParamSpec *, gpointer self);
    static void loadChanged(WebKitWebView *web, WebKitLoadEvent event, gpointer self);
    static gboolean loadFailed(WebKitWebView *web, WebKitLoadEvent event, gchar *uri, GError *error, gpointer self);
    static void resourceStarted(WebKitWebView *web, WebKitWebResource *resource, WebKitURIRequest *, gpointer self);
    static void resourceFinished(WebKitWebResource *resource, gpointer self);
    static void resourceFailed(WebKitWebResource *resource, GError *, gpointer self);
    static GtkWidget *create(WebKitWebView *web, WebKitNavigationAction *action, gpointer self);
    static gboolean contextMenu(WebKitWebView *web, WebKitContextMenu *menu, GdkEvent *, WebKitHitTestResult *,
                                gpointer self);

    bool navigation(WebKitNavigationPolicyDecision *d);
    void forget(WebKitWebResource *resource);
    void finishLoad();
    void reportResources();
    void send(const char *verb, std::initializer_list<std::string> fields);
    bool trusted(const char *uri) const;

    uint32_t id_;
    HelperSend send_;
    const std::vector<std::string> &trusted_;
    GtkWidget *plug_ = nullptr;
    WebKitWebView *web_ = nullptr;
    WebKitUserContentManager *content_ = nullptr;
    WebKitUserStyleSheet *noscroll_ = nullptr;   // in the content manager while scrolling is off
    std::string committed_;    // the address of the page the main frame shows
    bool gotTitle_ = false;    // the current load reported a title
    bool loadFailed_ = false;  // the current load failed (the engine still ends it as finished)
    std::vector<WebKitWebResource *> resources_;   // loading, with our handlers on them
    long requested_ = 0, finished_ = 0, failed_ = 0;
};
