// Destroys an X window from outside its program, as another client may.
// Usage: destroy_window WINDOW_ID
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: destroy_window WINDOW_ID\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "destroy_window: no display\n");
        return 1;
    }
    XDestroyWindow(display, (Window)strtoul(argv[1], nullptr, 0));
    XCloseDisplay(display);
    return 0;
}
