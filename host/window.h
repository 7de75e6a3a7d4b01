// The one window-system call a module makes: giving a window the keyboard
// focus. On Windows this is user32's own SetFocus; elsewhere the program
// that loads the module supplies a function of the same shape.
#ifndef QV_HOST_WINDOW_H
#define QV_HOST_WINDOW_H

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
typedef HWND WindowHandle;
#else
typedef struct WindowObject *WindowHandle;
#ifdef __cplusplus
extern "C" {
#endif
WindowHandle SetFocus(WindowHandle window);
#ifdef __cplusplus
}
#endif
#endif

#endif
