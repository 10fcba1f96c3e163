/* One allocator of made-up names and ids per compile. */
#include "source/generated_names.h"

#include "source/hlsl_source.h"

std::string GeneratedNames::name(const std::function<std::string(int)> &spell, const std::string &text)
{
    for (int n = 0;; n++) {
        std::string name = spell(n);
        // An empty spelling ends the search too, and is not recorded; a `spell` that never runs
        // out must reach a free name.
        if (name.empty() || (!given_.count(name) && find_word(text, name) == std::string::npos)) {
            if (!name.empty())
                given_.insert(name);
            return name;
        }
    }
}

std::string GeneratedNames::digits(int n, size_t width)
{
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string spelled(width, '0');
    for (size_t k = width; k-- > 0; n /= 36)
        spelled[k] = kDigits[n % 36];
    // What is left of n did not fit: digits(37, 2) gives "11", but digits(36, 1) still holds 1 and
    // gives empty.
    return n > 0 ? std::string() : spelled;
}
