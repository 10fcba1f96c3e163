// Prints the X server's screen-saver state: "on", "off" or "disabled", then
// the idle time in milliseconds.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <stdio.h>

int main()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "saver_state: no display\n");
        return 1;
    }
    XScreenSaverInfo info = {};
    if (!XScreenSaverQueryInfo(display, DefaultRootWindow(display), &info)) {
        fprintf(stderr, "saver_state: no screen-saver extension\n");
        return 1;
    }
    const char *state = info.state == ScreenSaverOn ? "on" : info.state == ScreenSaverOff ? "off" : "disabled";
    printf("%s %lu\n", state, info.idle);
    XCloseDisplay(display);
    return 0;
}
