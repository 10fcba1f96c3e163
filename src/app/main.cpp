/* Program entry: start-up, the first load, the loop and shutdown, in that order. */
#include "app.h"

int main(int argc, char **argv)
{
    (void)argc;
    (void)argv;

    if (!start_viewer()) {
        shut_down();
        return 1;
    }
    load_shaders();
    int code = run_loop();
    shut_down();
    return code;
}
