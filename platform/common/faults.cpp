/* Injected failures and call counts: a small fixed table by function name.
   Fixed storage, because the counted calls include per-frame ones and a frame
   allocates nothing. */
#include "faults.h"

#include <layer_test.h>

#include <string.h>

namespace {

struct Entry {
    char name[64];
    int failures_waiting;
    int calls;
};

Entry g_entries[48];
int g_entry_count;

Entry *find(const char *call, bool create)
{
    for (int i = 0; i < g_entry_count; i++)
        if (strcmp(g_entries[i].name, call) == 0)
            return &g_entries[i];
    if (!create || g_entry_count == (int)(sizeof g_entries / sizeof g_entries[0]) ||
        strlen(call) >= sizeof g_entries[0].name)
        return nullptr;
    Entry *entry = &g_entries[g_entry_count++];
    strcpy(entry->name, call);
    entry->failures_waiting = 0;
    entry->calls = 0;
    return entry;
}

}  // namespace

bool layer_fault_take(const char *call)
{
    Entry *entry = find(call, false);
    if (!entry || entry->failures_waiting == 0)
        return false;
    entry->failures_waiting--;
    return true;
}

bool layer_fault(const char *call)
{
    Entry *entry = find(call, true);
    if (!entry)
        return false;
    entry->calls++;
    return layer_fault_take(call);
}

void layer_count_call(const char *call)
{
    if (Entry *entry = find(call, true))
        entry->calls++;
}

void layer_faults_reset() { g_entry_count = 0; }

void layer_fail_next(const char *call, int count)
{
    if (Entry *entry = find(call, true))
        entry->failures_waiting += count;
}

int layer_call_count(const char *call)
{
    Entry *entry = find(call, false);
    return entry ? entry->calls : 0;
}
