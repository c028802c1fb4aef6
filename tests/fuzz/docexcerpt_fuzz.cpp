// fuzz: -max_len=4096
// Builds the excerpt of arbitrary content around an arbitrary search text
// (the input cut at its first NUL: content before, text after), as the
// documentation's result pages do for every hit. The excerpt must be UTF-8
// and hold no markup but balanced "<strong>" pairs: every other "<" and "&"
// of the content comes out escaped. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "jpatcherlib/web/docs/docwindow_runtime.h"
#include "quiet_start.h"
#include "webhelper/wire/webwire_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_start_quietly();
    std::string_view input((const char *)data, size);
    size_t nul = input.find('\0');
    std::string_view content = input.substr(0, nul);
    std::string_view text = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
    std::string out = docwindow_excerpt(content, text);
    if (webwire_isutf8(content) && !webwire_isutf8(out))
        abort();
    long open = 0;
    for (size_t at = 0; at < out.size(); at++) {
        std::string_view rest(out.data() + at, out.size() - at);
        if (out[at] == '<') {
            if (rest.starts_with("<strong>") && open == 0)
                open = 1;
            else if (rest.starts_with("</strong>") && open == 1)
                open = 0;
            else
                abort();
        } else if (out[at] == '&') {
            if (!(rest.starts_with("&amp;") || rest.starts_with("&lt;") || rest.starts_with("&gt;") ||
                  rest.starts_with("&quot;") || rest.starts_with("&#39;") || rest.starts_with("&apos;")))
                abort();
        }
    }
    if (open != 0)
        abort();
    return 0;
}
