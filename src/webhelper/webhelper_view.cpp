// One web view of the helper: the plug and its WebKit view, the engine's
// signals reported to the program, and the program's requests applied.
// Navigations to the message schemes never load: they are decided by the
// wire's link policy and reported as links; pages never open windows or
// download files; file pages read the files beside them only inside the
// folders the program trusts (its documentation).
#include "webhelper/webhelper_view.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "webhelper/wire/webwire.h"
#include "webhelper/wire/webwire_text.h"

namespace {

// The script object pages see as the global ZunScript, and the guard that
// keeps a link whose scheme is written in another case ("ZUN:") from being
// followed: the engine lowers the scheme of every address it is asked to
// load, so only the page still has the text as written.
constexpr const char *k_page_script = R"JS(
(function () {
    var script = { exec: function (o) { return "A String\n"; } };
    try {
        Object.defineProperty(window, "ZunScript", { value: Object.freeze(script), enumerable: false });
    } catch (e) {}
    document.addEventListener("click", function (event) {
        var t = event.target;
        var a = t && t.closest ? t.closest("a[href]") : null;
        if (!a)
            return;
        var href = a.getAttribute("href").replace(/^[\s\u0000-\u0020]+/, "");
        if (/^zun(message)?:/i.test(href) && !/^zun(message)?:/.test(href))
            event.preventDefault();
    }, true);
})();
)JS";

// As a user-level sheet its !important outranks the page's own rules, even those the page marks
// !important, so no page can bring its scrollbars back.
constexpr const char *k_noscroll_sheet = "html, body { overflow: hidden !important; }";

// The context menu's items that would open windows, download, or walk the
// engine's own history (the box keeps its own).
bool dropped(WebKitContextMenuAction a)
{
    // An item not listed here stays, such as copying or reloading. CUSTOM is the value of an item
    // made for no stock action, so those go as well.
    switch (a) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
    case WEBKIT_CONTEXT_MENU_ACTION_CUSTOM:
        return true;
    default:
        return false;
    }
}

// Separators left at either end or next to each other go too.
void tidy_separators(WebKitContextMenu *menu)
{
    // Starting as true makes a separator at the top count as a repeated one. With - for a
    // separator, the menu "- Copy - - Reload -" leaves the loop as "Copy - Reload -", and the step
    // after it takes the last one off.
    bool previous_separator = true;
    for (guint i = 0; i < webkit_context_menu_get_n_items(menu);) {
        WebKitContextMenuItem *item = webkit_context_menu_get_item_at_position(menu, i);
        bool separator = webkit_context_menu_item_is_separator(item);
        if (separator && previous_separator) {
            // The next item slides into position i, so i must not advance here or that item would
            // be skipped.
            webkit_context_menu_remove(menu, item);
            continue;
        }
        previous_separator = separator;
        i++;
    }
    // The loop has already shrunk each run to one separator, so at most one is left at the end. A
    // menu of nothing but separators is empty by now, and n must be tested before n - 1, which
    // would wrap around at 0.
    guint n = webkit_context_menu_get_n_items(menu);
    if (n > 0) {
        WebKitContextMenuItem *last = webkit_context_menu_get_item_at_position(menu, n - 1);
        if (webkit_context_menu_item_is_separator(last))
            webkit_context_menu_remove(menu, last);
    }
}

HelperView *self_of(gpointer p)
{
    return static_cast<HelperView *>(p);
}

} // namespace

// Keeps its own copy of send but only a reference to the trusted folders: the list must outlive
// the view, and a folder added to it later counts for views that already exist.
HelperView::HelperView(uint32_t id, unsigned long window, const HelperSend &send,
                       const std::vector<std::string> &trusted)
    : id_(id), send_(send), trusted_(trusted)
{
    plug_ = gtk_plug_new(window);
    content_ = webkit_user_content_manager_new();
    // Injected at document start, so ZunScript and the click guard are in place before the page's
    // own scripts run. The two null lists restrict it to no particular addresses. The manager
    // holds its own reference, which is why ours is dropped right after.
    WebKitUserScript *script =
        webkit_user_script_new(k_page_script, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
    web_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content_));
    WebKitSettings *settings = webkit_web_view_get_settings(web_);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_user_agent_with_application_details(settings, "Safari", nullptr);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // Off until a page earns it: navigation() sets this again for each address it lets through.
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // Every handler gets this object as its data, and the destructor finds the handlers again by
    // that same pointer. A handler connected with other data would outlive the view.
    g_signal_connect(web_, "decide-policy", G_CALLBACK(decidePolicy), this);
    g_signal_connect(web_, "notify::title", G_CALLBACK(titleChanged), this);
    g_signal_connect(web_, "load-changed", G_CALLBACK(loadChanged), this);
    g_signal_connect(web_, "load-failed", G_CALLBACK(loadFailed), this);
    g_signal_connect(web_, "resource-load-started", G_CALLBACK(resourceStarted), this);
    g_signal_connect(web_, "create", G_CALLBACK(create), this);
    g_signal_connect(web_, "context-menu", G_CALLBACK(contextMenu), this);
    // The plug takes over the view's floating reference, so destroying the plug also releases the
    // view and web_ needs no unref of its own.
    gtk_container_add(GTK_CONTAINER(plug_), GTK_WIDGET(web_));
    gtk_widget_show_all(plug_);
}

// Handlers are disconnected before anything is destroyed, because tearing down the web view can
// still raise signals, and they would reach an object that is half gone.
HelperView::~HelperView()
{
    // These are the resources still loading. Each holds the reference taken in resourceStarted(),
    // which forget() has not given back.
    for (WebKitWebResource *r : resources_) {
        g_signal_handlers_disconnect_by_data(r, this);
        g_object_unref(r);
    }
    g_signal_handlers_disconnect_by_data(web_, this);
    if (noscroll_)
        webkit_user_style_sheet_unref(noscroll_);
    gtk_widget_destroy(plug_);
    g_object_unref(content_);
}

// Sends one message through webwire_line(), which escapes the fields. The views borrow the
// caller's strings, which live until this call returns, so the fields may be temporaries.
void HelperView::send(const char *verb, std::initializer_list<std::string> fields)
{
    std::vector<std::string_view> views(fields.begin(), fields.end());
    // A line too long for the wire is not sent at all.
    if (std::string line = webwire_line(verb, views); !line.empty())
        send_(line);
}

// The address passes decidePolicy() like a followed link, so a request from the program gets no
// exemption from the link policy.
void HelperView::load(const std::string &address)
{
    webkit_web_view_load_uri(web_, address.c_str());
}

void HelperView::reload()
{
    // The address is null until something has been loaded, and then there is nothing to reload.
    if (webkit_web_view_get_uri(web_) && !webkit_web_view_is_loading(web_))
        webkit_web_view_reload(web_);
}

// noscroll_ doubles as the state: it is set exactly while the sheet is installed. Asking twice for
// the same setting therefore does nothing, and the sheet is never added a second time.
void HelperView::setScrollbars(bool on)
{
    if (on && noscroll_) {
        // The manager finds the sheet by this pointer, so it is removed before our reference goes.
        // Clearing the pointer keeps the destructor from releasing it again.
        webkit_user_content_manager_remove_style_sheet(content_, noscroll_);
        webkit_user_style_sheet_unref(noscroll_);
        noscroll_ = nullptr;
    } else if (!on && !noscroll_) {
        // Only the top frame is covered; frames inside the page keep their scrollbars.
        noscroll_ = webkit_user_style_sheet_new(k_noscroll_sheet, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
        webkit_user_content_manager_add_style_sheet(content_, noscroll_);
    }
}

// Only a fresh search hands over text and options. The other calls step through the matches of the
// last fresh one and ignore text, so a changed text needs fresh set.
void HelperView::find(const std::string &text, bool backwards, bool fresh)
{
    WebKitFindController *fc = webkit_web_view_get_find_controller(web_);
    if (fresh) {
        guint32 options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
        if (backwards)
            options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
        // G_MAXUINT puts no practical limit on the number of matches.
        webkit_find_controller_search(fc, text.c_str(), options, G_MAXUINT);
    } else if (backwards) {
        webkit_find_controller_search_previous(fc);
    } else {
        webkit_find_controller_search_next(fc);
    }
}

void HelperView::copy()
{
    webkit_web_view_execute_editing_command(web_, WEBKIT_EDITING_COMMAND_COPY);
}

// Tells whether a file address lies inside a trusted folder. Both sides are resolved paths, so a
// symbolic link or ".." that leads out of the folder does not count as inside. An address that is
// null, not a file, not convertible or of a file that does not exist gives false.
bool HelperView::trusted(const char *uri) const
{
    if (!uri || webwire_scheme(uri) != "file")
        return false;
    gchar *name = g_filename_from_uri(uri, nullptr, nullptr);
    if (!name)
        return false;
    char real[PATH_MAX];
    bool ok = false;
    if (realpath(name, real)) {
        std::string path(real);
        // The added slash makes the match end at a folder boundary: with the root /usr/doc,
        // /usr/doc/a.html matches but /usr/docs/a.html does not.
        for (const std::string &root : trusted_)
            if (path.compare(0, root.size() + 1, root + "/") == 0)
                ok = true;
    }
    g_free(name);
    return ok;
}

// ---- Navigations.

bool HelperView::navigation(WebKitNavigationPolicyDecision *d)
{
    // Settles every navigation in one of three ways: let it load, turn it away and report it as a
    // link, or turn it away silently. A request without an address is of the last kind.
    WebKitNavigationAction *action = webkit_navigation_policy_decision_get_navigation_action(d);
    WebKitURIRequest *request = webkit_navigation_action_get_request(action);
    const char *uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!uri) {
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(d));
        return true;
    }
    int flag = 0;
    std::string text;
    // The target is judged together with committed_, the page still on show, not one that is only
    // starting to load. The flag and text filled in here are used in the link case alone.
    switch (webwire_navigation(uri, committed_, &flag, &text)) {
    case WebwireNavigation::use:
        // Set before the load goes on: the page reads the setting when its
        // document is made.
        webkit_settings_set_allow_file_access_from_file_urls(webkit_web_view_get_settings(web_), trusted(uri));
        webkit_policy_decision_use(WEBKIT_POLICY_DECISION(d));
        break;
    case WebwireNavigation::link:
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(d));
        send("link", {std::to_string(id_), std::to_string(flag), text});
        break;
    case WebwireNavigation::ignore:
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(d));
        break;
    }
    // True tells the engine that the decision has been made, so its default handling does not run
    // as well.
    return true;
}

// Requests for a new window take the same path as ordinary navigations, so a message link aimed at
// a new window is reported too. One that is let through goes on to create().
gboolean HelperView::decidePolicy(WebKitWebView *, WebKitPolicyDecision *d, WebKitPolicyDecisionType type,
                                  gpointer self)
{
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        return self_of(self)->navigation(WEBKIT_NAVIGATION_POLICY_DECISION(d));
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        // What the engine cannot show is not downloaded either.
        if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(d)))
            webkit_policy_decision_use(d);
        else
            webkit_policy_decision_ignore(d);
        return TRUE;
    }
    // A kind of decision not known here is left to the engine's default.
    return FALSE;
}

// A window the page asks for: the page loads here instead.
GtkWidget *HelperView::create(WebKitWebView *web, WebKitNavigationAction *action, gpointer)
{
    // The request is loaded in the asking view and passes decidePolicy() again as a plain
    // navigation. Returning null tells the engine that no new view was made.
    if (WebKitURIRequest *request = webkit_navigation_action_get_request(action))
        webkit_web_view_load_request(web, request);
    return nullptr;
}

// ---- Loads and titles.

void HelperView::titleChanged(GObject *, GParamSpec *, gpointer p)
{
    HelperView *self = self_of(p);
    const char *title = webkit_web_view_get_title(self->web_);
    // The title is also notified when it is emptied. Skipping that leaves gotTitle_ unset, so
    // finishLoad() can still supply a title.
    if (!title || !*title)
        return;
    self->send("title", {std::to_string(self->id_), title});
    // The address follows each title, so a page that changes its title while open sends both
    // messages again.
    if (const char *uri = webkit_web_view_get_uri(self->web_))
        self->send("history", {std::to_string(self->id_), uri});
    self->gotTitle_ = true;
}

void HelperView::loadChanged(WebKitWebView *web, WebKitLoadEvent event, gpointer p)
{
    HelperView *self = self_of(p);
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        // Everything counted or noted per load starts over here. No report goes out for the zeros;
        // the first resource of the new load brings the next one.
        self->gotTitle_ = false;
        self->loadFailed_ = false;
        self->requested_ = self->finished_ = self->failed_ = 0;
        break;
    case WEBKIT_LOAD_COMMITTED:
        // Taken at commit rather than at start, so a load that fails or is turned away before it
        // commits leaves the address of the page still shown.
        if (const char *uri = webkit_web_view_get_uri(web))
            self->committed_ = uri;
        break;
    case WEBKIT_LOAD_FINISHED:
        // A failed load ends here too; its failure was its report.
        if (!self->loadFailed_)
            self->finishLoad();
        break;
    default:
        break;
    }
}

// Gives a page without a title its address as the title, or "Untitled" when it has no address, in
// which case no history entry is sent. A page that did report a title has already sent both
// messages.
void HelperView::finishLoad()
{
    if (gotTitle_)
        return;
    const char *uri = webkit_web_view_get_uri(web_);
    send("title", {std::to_string(id_), uri ? uri : "Untitled"});
    if (uri)
        send("history", {std::to_string(id_), uri});
}

gboolean HelperView::loadFailed(WebKitWebView *, WebKitLoadEvent, gchar *, GError *error, gpointer p)
{
    HelperView *self = self_of(p);
    // Set before any return, because the engine still signals FINISHED after a failure and
    // loadChanged() would otherwise report a title for it. The next STARTED clears it. Each return
    // of TRUE also keeps the engine from showing its own error page.
    self->loadFailed_ = true;
    if (!error)
        return TRUE;
    // A load cancelled by the next one, and a navigation the policy turned
    // away, are no failures.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
        return TRUE;
    // The content is handed to something else that shows it, such as the media player, so this is
    // no failure. Clearing the flag lets finishLoad() report the page as usual.
    if (g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD)) {
        self->loadFailed_ = false;
        return TRUE;
    }
    // The message may be null, which a std::string cannot be built from; an empty field keeps the
    // number of fields the same.
    self->send("error", {std::to_string(self->id_), error->message ? error->message : ""});
    return TRUE;
}

// ---- Resources.

void HelperView::reportResources()
{
    // Sends running totals of the current load, not changes. After three starts, one success and
    // one failure, view 7 sends 7, 3, 1, 1, which leaves one resource still loading.
    send("resource", {std::to_string(id_), std::to_string(requested_), std::to_string(finished_),
                      std::to_string(failed_)});
}

void HelperView::resourceStarted(WebKitWebView *, WebKitWebResource *resource, WebKitURIRequest *, gpointer p)
{
    HelperView *self = self_of(p);
    self->requested_++;
    // The reference keeps the pointer in resources_ valid until forget() or the destructor gives
    // it back.
    self->resources_.push_back(WEBKIT_WEB_RESOURCE(g_object_ref(resource)));
    g_signal_connect(resource, "finished", G_CALLBACK(resourceFinished), self);
    g_signal_connect(resource, "failed", G_CALLBACK(resourceFailed), self);
    self->reportResources();
}

// Ends our interest in a resource. Disconnecting both handlers matters for the counts: the engine
// emits "finished" after "failed" as well, and a failed resource would otherwise be counted in
// both.
void HelperView::forget(WebKitWebResource *resource)
{
    for (auto it = resources_.begin(); it != resources_.end(); ++it)
        if (*it == resource) {
            g_signal_handlers_disconnect_by_data(resource, this);
            // Erasing invalidates the iterator, so the loop must not go on after this; the return
            // below sees to that.
            resources_.erase(it);
            g_object_unref(resource);
            return;
        }
}

void HelperView::resourceFinished(WebKitWebResource *resource, gpointer p)
{
    HelperView *self = self_of(p);
    self->finished_++;
    self->forget(resource);
    self->reportResources();
}

void HelperView::resourceFailed(WebKitWebResource *resource, GError *, gpointer p)
{
    HelperView *self = self_of(p);
    // Counted before the report, so the totals sent already include this resource.
    self->failed_++;
    self->forget(resource);
    self->reportResources();
}

// ---- The context menu.

gboolean HelperView::contextMenu(WebKitWebView *, WebKitContextMenu *menu, GdkEvent *, WebKitHitTestResult *,
                                 gpointer)
{
    // As in tidy_separators(), i moves on only past an item that stays.
    for (guint i = 0; i < webkit_context_menu_get_n_items(menu);) {
        WebKitContextMenuItem *item = webkit_context_menu_get_item_at_position(menu, i);
        // Separators are left alone here, whatever action they give, and are judged only once the
        // other items are gone.
        if (dropped(webkit_context_menu_item_get_stock_action(item)) && !webkit_context_menu_item_is_separator(item))
            webkit_context_menu_remove(menu, item);
        else
            i++;
    }
    // Must come after the removals, since they are what leaves separators side by side or at the
    // ends.
    tidy_separators(menu);
    // Nothing left: no menu at all.
    return webkit_context_menu_get_n_items(menu) == 0;
}
