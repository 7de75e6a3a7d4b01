// Linux has no window system that the host relies on, so the frame window
// is an object of the host's own and the focus is a pointer to the window
// that has it. SetFocus has the shape of the Windows call that modules make.
#include <string>

#include "platform.h"
#include "window.h"

struct WindowObject {
    std::string title;
};

namespace {
WindowHandle focused = nullptr;
}

extern "C" WindowHandle SetFocus(WindowHandle window)
{
    WindowHandle previous = focused;
    focused = window;
    return previous;
}

namespace platform {

WindowHandle CreateFrameWindow(const std::string &title) { return new WindowObject{title}; }

void DestroyFrameWindow(WindowHandle window)
{
    if (focused == window)
        focused = nullptr;
    delete window;
}

WindowHandle FocusedWindow() { return focused; }

} // namespace platform
