/* The viewer's window and device as its main function makes them, in a
   directory of its own where "main.fx" is written, for the benchmark and the
   steady-frame test. */
#ifndef BENCH_VIEWER_SETUP_H
#define BENCH_VIEWER_SETUP_H

#include <string>

/* Moves into a new empty directory under the system's temporary one; the
second removes it and what it holds. */
bool enter_scratch_directory();
void remove_scratch_directory();

/* Registers the viewer's class, opens its window, the Direct3D object and the
   device into the Renderer globals. False, with a line on standard error,
   when any of them fails. */
bool open_viewer();
void close_viewer();

bool read_text(const char *path, std::string *text);
/* Writes "main.fx" in the current directory. */
bool write_main_fx(const std::string &text);

#endif
