// The dialog service: scripted answers first, then the display's dialogs,
// else a console line with the default answer. Alerts, the save question and
// the quit sequence ask through it; tests script it.
#include "core/shell/dialogs/dialog.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/shell/dialogs/dialog_answers_internal.h"

namespace {

struct Script {
    std::mutex lock;
    std::deque<long> answers;
    std::deque<std::pair<bool, std::string>> texts;   // (answered, text)
};

Script &script()
{
    static Script s;
    return s;
}

std::atomic<t_dialog_backend> s_backend{nullptr};
std::atomic<t_dialog_textbackend> s_textbackend{nullptr};
std::atomic<long> s_asked{0};

bool has_button(const t_dialog_request *r, long n)
{
    return n >= 1 && n <= DIALOG_MAXBUTTONS && r->d_buttons[n - 1];
}

// The default when it names a button, else the first button there is.
long default_answer(const t_dialog_request *r)
{
    if (has_button(r, r->d_default))
        return r->d_default;
    for (long n = 1; n <= DIALOG_MAXBUTTONS; n++)
        if (has_button(r, n))
            return n;
    return 0;
}

bool take_scripted(long *answer)
{
    Script &s = script();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.answers.empty())
        return false;
    *answer = s.answers.front();
    s.answers.pop_front();
    return true;
}

// A "button TITLE" line of the answers file: the button of that title, or
// 0 when the question has none.
bool take_answer_line(const t_dialog_request *r, long *answer)
{
    const char *fits[] = {"button", nullptr};
    std::string title;
    if (!dialog_answers_take(fits, &title, nullptr))
        return false;
    *answer = 0;
    for (long n = 1; n <= DIALOG_MAXBUTTONS; n++)
        if (has_button(r, n) && title == r->d_buttons[n - 1])
            *answer = n;
    return true;
}

// The next scripted text answer, in-process first, then the answers file:
// true with answered false for a cancel.
bool take_scripted_text(bool *answered, std::string *text)
{
    {
        Script &s = script();
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.texts.empty()) {
            *answered = s.texts.front().first;
            *text = s.texts.front().second;
            s.texts.pop_front();
            return true;
        }
    }
    const char *fits[] = {"text", "cancel text", nullptr};
    std::string word;
    if (!dialog_answers_take(fits, text, &word))
        return false;
    *answered = word == "text";
    return true;
}

char *new_text(const std::string &text)
{
    auto *copy = (char *)sysmem_newptr((long)text.size() + 1);
    if (copy)
        memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The question and its answer as one console line.
void post_question(const t_dialog_request *r, long answer)
{
    std::string line = r->d_message;
    if (r->d_explanation && *r->d_explanation)
        line += std::string(": ") + r->d_explanation;
    line += std::string(" [") + r->d_buttons[answer - 1] + "]";
    post("%s", line.c_str());
}

} // namespace

long dialog_ask(const t_dialog_request *r)
{
    if (!r || !r->d_message)
        return 0;
    long fallback = default_answer(r);
    if (!fallback)
        return 0;
    s_asked++;
    long answer = 0;
    if (take_scripted(&answer) || take_answer_line(r, &answer)) {
        if (!has_button(r, answer))
            answer = fallback;
        post_question(r, answer);
        return answer;
    }
    if (t_dialog_backend show = s_backend.load()) {
        answer = show(r);
        if (has_button(r, answer))
            return answer;
    }
    post_question(r, fallback);
    return fallback;
}

void dialog_script(long answer)
{
    Script &s = script();
    std::lock_guard<std::mutex> guard(s.lock);
    s.answers.push_back(answer);
}

long dialog_script_clear(void)
{
    Script &s = script();
    std::lock_guard<std::mutex> guard(s.lock);
    long n = (long)(s.answers.size() + s.texts.size());
    s.answers.clear();
    s.texts.clear();
    return n;
}

long dialog_askedcount(void)
{
    return s_asked.load();
}

t_dialog_backend dialog_setbackend(t_dialog_backend fn)
{
    return s_backend.exchange(fn);
}

long dialog_asktext(const char *title, const char *initial, char *out, long size)
{
    if (!out || size < 1)
        return 0;
    s_asked++;
    bool answered = false;
    std::string text;
    if (!take_scripted_text(&answered, &text)) {
        // The display's text dialog asks, as jdialog_showtext's does, titled
        // by the question. Without a display, or when it cannot show the
        // dialog, nobody could answer: the question is cancelled, never
        // answered with its default text.
        t_dialog_textrequest r = {DIALOG_TEXT, title ? title : "", initial ? initial : "", nullptr, 0};
        t_dialog_textbackend show = s_textbackend.load();
        char *shown = nullptr;
        long result = show ? show(&r, &shown) : -1;
        if (result < 0) {
            post("%s: %s [Cancel]", r.t_prompt, r.t_text);
            return 0;
        }
        bool ok = result == 1 && shown;
        if (ok)
            text = shown;
        sysmem_freeptr(shown);
        if (!ok)
            return 0;
    } else if (!answered) {
        return 0;
    }
    snprintf(out, (size_t)size, "%s", text.c_str());
    return 1;
}

long dialog_edittext(const t_dialog_textrequest *r, char **answer)
{
    if (!answer)
        return 0;
    *answer = nullptr;
    if (!r)
        return 0;
    s_asked++;
    const char *prompt = r->t_prompt ? r->t_prompt : "";
    std::string text = r->t_text ? r->t_text : "";
    bool answered = true;
    if (take_scripted_text(&answered, &text)) {
        post("%s: %s [%s]", prompt, text.c_str(), answered ? "OK" : "Cancel");
    } else if (t_dialog_textbackend show = s_textbackend.load()) {
        long shown = show(r, answer);
        if (shown >= 0)
            return shown == 1 && *answer ? 1 : 0;
        post("%s: %s [OK]", prompt, text.c_str());
    } else {
        // Nobody to ask: the default text is taken, as OK would.
        post("%s: %s [OK]", prompt, text.c_str());
    }
    if (!answered)
        return 0;
    *answer = new_text(text);
    return *answer ? 1 : 0;
}

t_dialog_textbackend dialog_settextbackend(t_dialog_textbackend fn)
{
    return s_textbackend.exchange(fn);
}

void dialog_script_text(const char *text)
{
    Script &s = script();
    std::lock_guard<std::mutex> guard(s.lock);
    s.texts.emplace_back(text != nullptr, text ? text : "");
}
