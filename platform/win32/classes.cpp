/* Window classes by name, and the module, icon, cursor and stock-object
   handles that a class record is filled with. */
#include "early_start.h"
#include "faults.h"
#include "win32_internal.h"

#include <string.h>
#include <strings.h>

namespace {

/* The platform's class atoms lie in 0xC000-0xFFFF. */
const ATOM kFirstAtom = 0xC000;
const int kMaxClasses = 32;

WindowClass g_classes[kMaxClasses];
int g_class_count;

/* Handles only need to be distinct and non-null: addresses of static bytes. */
char g_module;
char g_icons[8];
char g_cursors[140];
char g_stock_objects[20];

}  // namespace

bool is_atom(LPCSTR name) { return (ULONG_PTR)name < 0x10000; }

const WindowClass *find_class(LPCSTR name_or_atom)
{
    if (!name_or_atom)
        return nullptr;
    for (int i = 0; i < g_class_count; i++) {
        const WindowClass &c = g_classes[i];
        if (is_atom(name_or_atom) ? c.atom == (ATOM)(ULONG_PTR)name_or_atom : strcasecmp(c.name, name_or_atom) == 0)
            return &c;
    }
    return nullptr;
}

void classes_reset() { g_class_count = 0; }

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA *wc)
{
    if (layer_fault(LayerCall::RegisterClassExA))
        return 0;
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpfnWndProc || !wc->lpszClassName ||
        is_atom(wc->lpszClassName))
        return 0;
    if (strlen(wc->lpszClassName) >= sizeof g_classes[0].name || find_class(wc->lpszClassName) ||
        g_class_count == kMaxClasses)
        return 0;
    layer_program_starting();
    WindowClass &c = g_classes[g_class_count];
    c.atom = (ATOM)(kFirstAtom + g_class_count);
    c.proc = wc->lpfnWndProc;
    strcpy(c.name, wc->lpszClassName);
    g_class_count++;
    return c.atom;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR module_name) { return module_name ? nullptr : (HMODULE)&g_module; }

/* The predefined icons are 32512-32518 (IDI_APPLICATION first); the predefined
   cursors lie in 32512-32651 (IDC_ARROW first). Only those exist here. */
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name)
{
    ULONG_PTR id = (ULONG_PTR)name;
    if (instance || !is_atom(name) || id < 32512 || id >= 32512 + sizeof g_icons)
        return nullptr;
    return (HICON)&g_icons[id - 32512];
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    ULONG_PTR id = (ULONG_PTR)name;
    if (instance || !is_atom(name) || id < 32512 || id >= 32512 + sizeof g_cursors)
        return nullptr;
    return (HCURSOR)&g_cursors[id - 32512];
}

HGDIOBJ WINAPI GetStockObject(int i)
{
    /* 0-19 are the documented stock objects, except 9, which does not exist. */
    if (i < 0 || i >= (int)sizeof g_stock_objects || i == 9)
        return nullptr;
    return &g_stock_objects[i];
}
