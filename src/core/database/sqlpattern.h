// Texts that become LIKE patterns: the wildcards of a typed text are escaped
// so that it matches only itself. C++ only.
#pragma once

#include <string>
#include <string_view>

// The escape character the patterns below use (write ESCAPE '\' after LIKE).
inline constexpr char k_sql_like_escape = '\\';

// The pattern that matches every text beginning with text: "%", "_" and the
// escape character in it are escaped, then "%" is appended.
std::string sql_like_prefix(std::string_view text);
