// The entry of the program's "loopback" driver bundle: it stands in only
// where the machine has no sequencer device for "hostmidi".
#include "midisystem/drivers/loopback_driver.h"

extern "C" __attribute__((visibility("default"))) int main(void)
{
    loopback_register(1);
    return 0;
}
