// Entry point of every benchmark program: brings the kernel up once, then
// runs the benchmarks the command line selects.
#include <benchmark/benchmark.h>

#include "core/shell/startup.h"

int main(int argc, char **argv)
{
    zun_startup_timer(0);   // no timer thread moving the scheduler's time under a measurement
    zun_startup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
