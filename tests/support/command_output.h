// Runs a shell command and gives what it wrote to standard output, for the
// tests that compare with an outside tool (midicsv, say).
//
//     std::string csv = command_output("midicsv " + path);
#pragma once

#include <cstdio>
#include <string>

// The command's standard output; "" when it could not run.
inline std::string command_output(const std::string &command)
{
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}
