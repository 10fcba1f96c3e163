/* A translation's listing read as the compiler promises it: a float by its
   value, not by the digits SPIRV-Cross spells it with, and a name SPIRV-Cross
   generates by where it stands, not by its number. */
#ifndef LISTING_MATCH_H
#define LISTING_MATCH_H

#include <string>

/* `text` with every float literal spelled as the shortest decimal that reads
   back as the same single-precision float ("0.100000001490116119384765625"
   is "0.1", "2.0" stays "2.0"). */
std::string shortest_floats(const std::string &text);

/* Whether `listing` holds `text`, floats compared by value. In `text`,
   "$name" stands for one generated name ("_" and digits): the same one
   wherever that "$name" recurs in `text`, and another one for another
   "$name". */
bool listing_contains(const std::string &listing, const std::string &text);

#endif
