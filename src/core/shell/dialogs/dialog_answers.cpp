// The answers file: a text file named by the environment variable
// ZUN_DIALOG_ANSWERS whose lines answer the program's questions in order,
// so that tests of the whole program (with or without a display) never wait
// for a person. The dialog service and the file dialogs read it before they
// show anything; only tests set the variable.
#include "core/shell/dialogs/dialog_answers_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

#include "core/files/paths/path.h"
#include "core/kernel/base/post.h"

namespace {

// Lines already taken, by number: the file is read again at each question,
// so that a test may add answers while the program runs; another file
// starts afresh.
struct Taken {
    std::mutex lock;
    std::string file;
    std::set<size_t> lines;
};

Taken &taken()
{
    static Taken t;
    return t;
}

const t_filedialog_seam *s_display_filedialogs = nullptr;

std::string trimmed(const std::string &s)
{
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Splits a line into its word and the rest ("button Don't Save": "button",
// "Don't Save").
void split(const std::string &line, std::string &word, std::string &rest)
{
    size_t blank = line.find_first_of(" \t");
    word = line.substr(0, blank);
    rest = blank == std::string::npos ? std::string() : trimmed(line.substr(blank + 1));
}

} // namespace

bool dialog_answers_take(const char *const *fits, std::string *rest, std::string *word)
{
    const char *file = getenv("ZUN_DIALOG_ANSWERS");
    if (!file || !*file)
        return false;
    std::ifstream in(file);
    if (!in)
        return false;
    Taken &t = taken();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.file != file) {
        t.file = file;
        t.lines.clear();
    }
    std::string line;
    for (size_t number = 1; std::getline(in, line); number++) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#' || t.lines.count(number))
            continue;
        std::string w, r;
        split(line, w, r);
        for (const char *const *fit = fits; *fit; fit++) {
            // A pattern of one word takes the rest as the answer; one of
            // more words must be the whole line.
            bool whole = strchr(*fit, ' ') != nullptr;
            if (whole ? line != *fit : w != *fit)
                continue;
            t.lines.insert(number);
            if (rest)
                *rest = r;
            if (word)
                *word = w;
            return true;
        }
    }
    return false;
}

namespace {

// A file dialog answered from the file: "open PATH", "save PATH",
// "folder PATH" or "cancel KIND"; else the display's dialog, if any.
long answered_file(long kind, const t_filedialog_request *r, t_filedialog_answer *a)
{
    const char *name = kind == FILEDIALOG_OPEN ? "open" : kind == FILEDIALOG_SAVE ? "save" : "folder";
    const std::string cancel = std::string("cancel ") + name;
    const char *fits[] = {name, cancel.c_str(), nullptr};
    std::string word, rest;
    if (dialog_answers_take(fits, &rest, &word)) {
        if (word == "cancel") {
            post("%s: [Cancel]", name);
            return FILEDIALOG_CANCELLED;
        }
        char filename[MAX_FILENAME_CHARS] = "";
        short folder = 0;
        bool found = kind == FILEDIALOG_FOLDER ? path_frompathname(rest.c_str(), &folder, filename) == 0
                                               : path_frompotentialpathname(rest.c_str(), &folder, filename) == 0;
        if (!found) {
            zun::error("dialog answers: %s: no such folder", rest.c_str());
            return FILEDIALOG_CANCELLED;
        }
        snprintf(a->a_name, sizeof a->a_name, "%s", filename);
        a->a_path = folder;
        a->a_format = -1;
        post("%s: %s", name, rest.c_str());
        return FILEDIALOG_CHOSEN;
    }
    const t_filedialog_seam *display = s_display_filedialogs;
    auto hook = !display                      ? nullptr
                : kind == FILEDIALOG_OPEN     ? display->open
                : kind == FILEDIALOG_SAVE     ? display->save
                                              : display->choosefolder;
    return hook ? hook(r, a) : (long)FILEDIALOG_UNAVAILABLE;
}

long answered_open(const t_filedialog_request *r, t_filedialog_answer *a)
{
    return answered_file(FILEDIALOG_OPEN, r, a);
}

long answered_save(const t_filedialog_request *r, t_filedialog_answer *a)
{
    return answered_file(FILEDIALOG_SAVE, r, a);
}

long answered_folder(const t_filedialog_request *r, t_filedialog_answer *a)
{
    return answered_file(FILEDIALOG_FOLDER, r, a);
}

} // namespace

const t_filedialog_seam *dialog_answers_filedialogs(const t_filedialog_seam *display)
{
    if (!getenv("ZUN_DIALOG_ANSWERS"))
        return display;
    s_display_filedialogs = display;
    static const t_filedialog_seam table = {answered_open, answered_save, answered_folder};
    return &table;
}
