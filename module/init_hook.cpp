// The host's load hook, through which the command becomes known to the host.
//
// On ELF systems the C runtime's start files define an `_init` of their own,
// which the dynamic loader runs at load time. The module is linked without
// those start files and names no load-time initialiser, so this `_init` is
// an ordinary export that only the host calls. Any program linked with the
// start files has its own `_init`, which is why this hook lives in a file of
// its own: the tests that link the module's code into a program leave it
// out and exercise the hook in the built module instead.
#include "host_api.h"
#include "module_api.h"

void _init(void)
{
    LibExport(QV_COMMAND_DECLARATION);
}
