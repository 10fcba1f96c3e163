/* Injected failures and call counts: one slot per call. Fixed storage,
   because the counted calls include per-frame ones and a frame allocates
   nothing. */
#include "faults.h"

namespace {

const int k_calls = (int)LayerCall::Count;
int g_failures_waiting[k_calls];
int g_calls[k_calls];

}  // namespace

bool layer_fault_take(LayerCall call)
{
    int &waiting = g_failures_waiting[(int)call];
    if (waiting == 0)
        return false;
    waiting--;
    return true;
}

bool layer_fault(LayerCall call)
{
    g_calls[(int)call]++;
    return layer_fault_take(call);
}

void layer_count_call(LayerCall call) { g_calls[(int)call]++; }

void layer_faults_reset()
{
    for (int i = 0; i < k_calls; i++) {
        g_failures_waiting[i] = 0;
        g_calls[i] = 0;
    }
}

void layer_fail_next(LayerCall call, int count) { g_failures_waiting[(int)call] += count; }

int layer_call_count(LayerCall call) { return g_calls[(int)call]; }
