// Many reloads of the example shader in one process, a frame after each: the
// live objects and GL objects come back to where they started, and resident
// memory stops growing once the GL driver's compiler has warmed up.
// PIXELVIEW_SOAK_RELOADS sets the count (10000 for the long run).
#include "viewer_fixture.h"

#include <layer_test.h>

#include <limits.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

// AddressSanitizer keeps freed memory in quarantine: resident memory grows by
// design there, and LeakSanitizer checks for leaks instead.
#if defined(__SANITIZE_ADDRESS__)
const bool k_memory_is_measured = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool k_memory_is_measured = false;
#else
const bool k_memory_is_measured = true;
#endif
#else
const bool k_memory_is_measured = true;
#endif

// Resident memory once the allocator has handed its free pages back. glibc
// keeps freed heap holes resident, and each reload's two 1 MiB blocks (the
// point texture's copy in the layer and its storage in the driver) land in a
// hole, a fresh mapping or another arena depending on the heap's history: the
// raw figure steps by 1028 KiB between runs with nothing held. Trimming first
// measures what is held, not where it was placed.
long resident_bytes()
{
    malloc_trim(0);
    long pages_total = 0, pages_resident = 0;
    FILE *statm = fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    if (fscanf(statm, "%ld %ld", &pages_total, &pages_resident) != 2)
        pages_resident = 0;
    fclose(statm);
    return pages_resident * sysconf(_SC_PAGESIZE);
}

long live_gl_objects()
{
    LayerGlCounts counts = layer_gl_counts();
    return counts.created - counts.deleted;
}

/* The software renderer draws on the calling thread here. With its own
   threads, on a loaded machine, the driver came to hold a further 1 MiB and
   64 KiB (one point texture's storage and one block of frame data, by their
   sizes) from a random reload to the end of the run: a step in the heap's
   in-use bytes in a third of the runs under load, none without load, and
   none in the same runs with LP_NUM_THREADS=0. Without the driver's threads
   nothing it holds depends on the machine's load, so what grows is ours. The
   driver reads the setting when its screen is made, that is, with the
   fixture's device. */
class ReloadSoak : public ViewerFixture {
protected:
    static void SetUpTestSuite() { setenv("LP_NUM_THREADS", "0", 1); }
};

TEST_F(ReloadSoak, ReloadsLeaveNoObjectAndNoMemoryBehind)
{
    const char *count_text = getenv("PIXELVIEW_SOAK_RELOADS");
    const int reloads = count_text ? atoi(count_text) : 300;
    // The driver's shader compiler settles in the first tenth of the run.
    const int warm = reloads / 10;
    ASSERT_GT(warm, 1);
    ASSERT_LE(3 * warm, reloads);
    write_main_fx(read_file(EXAMPLE_SHADER));

    int live_after_first = 0;
    long gl_after_first = 0;
    long resident_warm = LONG_MAX;
    long resident_end = LONG_MAX;
    for (int reload = 1; reload <= reloads; reload++) {
        std::string out = printed([] {
            load_shaders();
            render_frame();
        });
        ASSERT_EQ(out, "Load Shader.\n") << "reload " << reload;
        if (reload == 1) {
            live_after_first = layer_live_objects();
            gl_after_first = live_gl_objects();
        }
        ASSERT_EQ(layer_live_objects(), live_after_first) << "layer objects grew by reload " << reload;
        ASSERT_EQ(live_gl_objects(), gl_after_first) << "GL objects grew by reload " << reload;
        // Each figure is the smallest over a tenth of the run: the one after
        // the warm-up, and the last. The driver now and then frees the last
        // point texture's 1 MiB storage one reload late, and under load it
        // once kept it for eight reloads in a row, so a sample can be 1 MiB
        // high with nothing kept; memory that is kept shows in every sample.
        if ((reload > warm && reload <= 2 * warm) || reload > reloads - warm) {
            long resident = resident_bytes();
            long *figure = reload <= 2 * warm ? &resident_warm : &resident_end;
            *figure = std::min(*figure, resident);
        }
    }

    printf("%d reloads: resident %.2f MiB after %d to %d, %.2f MiB over the last %d, growth %+.0f KiB; %ld GL objects "
           "live\n",
           reloads, resident_warm / 1048576.0, warm, 2 * warm, resident_end / 1048576.0, warm,
           (resident_end - resident_warm) / 1024.0, gl_after_first);
    if (k_memory_is_measured) {
        EXPECT_LE(resident_end - resident_warm, 1L << 20) << "resident memory grew by more than 1 MiB";
    }
}

}  // namespace
