// Entry point of every benchmark program: gives it a private home
// (tests/support/private_home.h), brings the runtime up once, then runs the
// benchmarks the command line selects.
#include <benchmark/benchmark.h>

#include "core/shell/startup.h"
#include "private_home.h"

int main(int argc, char **argv)
{
    PrivateHome home;
    zun_startup_timer(0);   // no timer thread moving the scheduler's time under a measurement
    zun_startup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
