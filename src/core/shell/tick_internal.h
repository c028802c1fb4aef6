// What the shell's files share about the main-thread tick. Not offered to
// plug-ins; may change. C++ only.
#pragma once

// Counts one nested loop while it lives; whoever runs a nested main-thread
// loop holds one, so that ticks go on inside it.
class TickLoopLevel {
public:
    TickLoopLevel();
    ~TickLoopLevel();
    TickLoopLevel(const TickLoopLevel &) = delete;
    TickLoopLevel &operator=(const TickLoopLevel &) = delete;
};
