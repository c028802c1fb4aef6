// The entry of the tests' "loopback" driver bundle: always available.
#include "midisystem/drivers/loopback_driver.h"

extern "C" __attribute__((visibility("default"))) int main(void)
{
    loopback_register(0);
    return 0;
}
