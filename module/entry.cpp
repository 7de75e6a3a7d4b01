// The entry point that the Windows loader calls. The module holds nothing
// that would need setting up or releasing, so every notification succeeds.
#include "entry.h"

int QV_ENTRYCALL DllMain(void *module, unsigned long reason, void *reserved)
{
    (void)module;
    (void)reason;
    (void)reserved;
    return 1;
}
