// The dialog service: scripted answers first, then the display's dialogs,
// else a console line with the default answer. Alerts, the save question and
// the quit sequence ask through it; tests script it.
#include "core/shell/dialog.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

#include "core/kernel/base/post.h"

namespace {

// Button answers and text answers wait in separate queues under one lock, and a question takes at
// most one from the front of its own queue, so a script must queue them in asking order.
// dialog_ask returns a number only after has_button accepts it, else the default that
// default_answer worked out beforehand. The backend pointer and the question count are atomics,
// used without the lock.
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
std::atomic<long> s_asked{0};

bool has_button(const t_dialog_request *r, long n)
{
    // The range test comes first, so 0 or 4 never indexes the array; button 3 reads d_buttons[2].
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
    // Found before anything is asked: a request with no button is neither counted nor uses up a
    // scripted answer, and post_question can index the titles by answer - 1.
    long fallback = default_answer(r);
    if (!fallback)
        return 0;
    s_asked++;
    long answer = 0;
    if (take_scripted(&answer)) {
        // With only Yes and No and default 1, a scripted 3 becomes 1; the queued answer is spent
        // all the same.
        if (!has_button(r, answer))
            answer = fallback;
        post_question(r, answer);
        return answer;
    }
    // One load serves both the test and the call, so a dialog_setbackend on another thread cannot
    // turn the pointer null in between.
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
    std::pair<bool, std::string> answer{false, ""};
    bool scripted = false;
    {
        Script &s = script();
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.texts.empty()) {
            answer = s.texts.front();
            s.texts.pop_front();
            // Tells an empty queue from a scripted cancel, since both leave answer.first false.
            scripted = true;
        }
    }
    if (!scripted) {
        post("%s: %s [Cancel]", title ? title : "", initial ? initial : "");
        return 0;
    }
    if (!answer.first)
        return 0;
    snprintf(out, (size_t)size, "%s", answer.second.c_str());
    return 1;
}

void dialog_script_text(const char *text)
{
    Script &s = script();
    std::lock_guard<std::mutex> guard(s.lock);
    // Null is stored as (false, ""), a cancel; an empty text is stored as (true, "") and makes
    // dialog_asktext return 1 with an empty out.
    s.texts.emplace_back(text != nullptr, text ? text : "");
}
