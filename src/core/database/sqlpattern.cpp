// LIKE patterns from typed texts, so that a "%" or "_" that the user typed
// matches that character and nothing else.
#include "core/database/sqlpattern.h"

std::string sql_like_prefix(std::string_view text)
{
    std::string pattern;
    pattern.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '%' || c == '_' || c == k_sql_like_escape)
            pattern += k_sql_like_escape;
        pattern += c;
    }
    pattern += '%';
    return pattern;
}
