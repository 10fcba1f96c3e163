/* The conditional branches a file's own text shows left out. */
#include "source/preprocessor_branches.h"

#include <algorithm>
#include <map>

#include <stdlib.h>

namespace {

// Works out from a text's own directives which conditional branches are left out, with a third
// state for conditions the text cannot decide. inactive_branches goes through the directives in
// order, recording macros as it meets them and keeping one Frame per open conditional; its sorted
// ranges are what active_code and in_inactive_branch take. A separate path ignores the conditions:
// conditional_branches lists the branches, branches_holding finds those around an offset, and
// in_exclusive_branches compares two such paths.
enum class Known { False, True, Unknown };

/* What the text has said of a name so far. */
struct Macro {
    // False records an #undef, which decides later conditions; a name with no entry at all is
    // undecided, since it may be defined outside the text.
    bool defined;
    bool number;  // defined as an integer literal
    long value;
};

struct Branches {
    const std::string &text;
    std::map<std::string, Macro> macros;

    Known defined(const std::string &name) const
    {
        auto found = macros.find(name);
        if (found == macros.end())
            return Known::Unknown;
        return found->second.defined ? Known::True : Known::False;
    }

    /* The value of an #if condition, where it is one of the plain forms. */
    Known condition(const std::vector<std::string> &w) const
    {
        // One leading `!` is taken off and applied at the end. A longer expression such as `!A &&
        // B` matches none of the forms below and stays Unknown.
        bool negate = !w.empty() && w[0] == "!";
        std::vector<std::string> rest(w.begin() + (negate ? 1 : 0), w.end());
        Known value = Known::Unknown;
        if (rest.size() == 1 && isdigit((unsigned char)rest[0][0])) {
            char *end = nullptr;
            long n = strtol(rest[0].c_str(), &end, 0);
            // One suffix letter is accepted, so `1L` is true and `0u` false; `1UL` stays Unknown.
            if (*end == '\0' || ((*end == 'l' || *end == 'L' || *end == 'u' || *end == 'U') && end[1] == '\0'))
                value = n != 0 ? Known::True : Known::False;
        } else if (rest.size() == 1) {
            // A name defined as something other than a plain integer literal stays Unknown,
            // because its expansion is not followed.
            auto found = macros.find(rest[0]);
            if (found != macros.end() && found->second.number)
                value = found->second.value != 0 ? Known::True : Known::False;
            else if (found != macros.end() && !found->second.defined)
                value = Known::False;  // an undefined name is 0
        } else if (rest.size() == 2 && rest[0] == "defined") {
            value = defined(rest[1]);
        } else if (rest.size() == 4 && rest[0] == "defined" && rest[1] == "(" && rest[3] == ")") {
            value = defined(rest[2]);
        }
        // Unknown has no opposite, so it passes through the negation unchanged.
        if (negate && value != Known::Unknown)
            value = value == Known::True ? Known::False : Known::True;
        return value;
    }
};

// Only blanks may stand between the line's start and the `#`, so the `#` of a stringized parameter
// inside a #define does not begin a new directive.
bool at_line_start(const std::string &text, size_t at)
{
    while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t'))
        at--;
    return at == 0 || text[at - 1] == '\n';
}

/* The directives of the text, in order. */
std::vector<Directive> directives(const std::string &text)
{
    std::vector<Directive> found;
    HlslScanner scanner(text);
    HlslToken token;
    while (scanner.next(&token)) {
        if (!token.directive || token.kind == HlslTokenKind::Comment)
            continue;
        const bool starts = text[token.begin] == '#' && at_line_start(text, token.begin);
        // The test for an empty list makes sure there is an entry for back() below, even if the
        // first directive token is not a `#` at a line's start.
        if (starts || found.empty()) {
            found.push_back({std::string(), {}, token.begin, token.end});
            if (starts)
                continue;
        }
        Directive &d = found.back();
        // The end moves with each token that is not a comment, so it is the end of the directive's
        // last word and a branch's range starts right there.
        d.end = token.end;
        std::string word = text.substr(token.begin, token.end - token.begin);
        if (d.keyword.empty())
            d.keyword = word;
        else
            d.words.push_back(word);
    }
    return found;
}

/* A conditional's state while its branches are read. */
struct Frame {
    bool outer_left_out;  // an enclosing branch is left out
    bool outer_certain;   // every enclosing branch is surely taken
    bool taken_before;    // an earlier branch of this chain is surely taken
    bool all_known;       // every earlier branch's condition was decided
    bool left_out;        // the branch being read is left out
    bool certain;         // the branch being read is surely taken
    size_t from;          // where the branch being read starts
};

}  // namespace

std::vector<std::pair<size_t, size_t>> inactive_branches(const std::string &text)
{
    std::vector<std::pair<size_t, size_t>> inactive;
    if (text.find("#if") == std::string::npos)
        return inactive;
    Branches branches{text, {}};
    std::vector<Frame> stack;
    // Both lambdas look at the innermost open conditional; with none open, text is neither left
    // out nor uncertain.
    auto left_out = [&] { return !stack.empty() && stack.back().left_out; };
    auto certain = [&] { return stack.empty() || stack.back().certain; };
    // A branch's decision: left out, surely taken, or neither.
    auto enter = [&](Frame &f, Known value, size_t from) {
        // This reads taken_before as the earlier branches left it, so it must come before the
        // update below. After `#if 1`, an #elif or #else is left out whatever its own condition
        // says.
        f.left_out = f.outer_left_out || f.taken_before || value == Known::False;
        f.certain = f.outer_certain && !f.left_out && value == Known::True;
        f.taken_before = f.taken_before || (value == Known::True && !f.left_out);
        f.all_known = f.all_known && value != Known::Unknown;
        f.from = from;
    };
    auto leave = [&](const Frame &f, size_t to) {
        // A branch inside a left-out one is already covered by the outer range. Skipping it keeps
        // the ranges from overlapping, which active_code and in_inactive_branch rely on.
        if (f.left_out && !f.outer_left_out)
            inactive.push_back({f.from, to});
    };
    for (const Directive &d : directives(text)) {
        const std::string &k = d.keyword;
        if (k == "if" || k == "ifdef" || k == "ifndef") {
            Known value = k == "if"         ? branches.condition(d.words)
                          : d.words.empty() ? Known::Unknown
                                            : branches.defined(d.words[0]);
            if (k == "ifndef" && value != Known::Unknown)
                value = value == Known::True ? Known::False : Known::True;
            // The frame is built before it is pushed, while left_out() and certain() still
            // describe the enclosing branch.
            Frame f{left_out(), certain(), false, true, false, false, 0};
            enter(f, value, d.end);
            stack.push_back(f);
        } else if ((k == "elif" || k == "else") && !stack.empty()) {
            Frame &f = stack.back();
            // The finished branch must be recorded before enter overwrites its start and its
            // left_out flag.
            leave(f, d.begin);
            // An #else counts as true when all the conditions before it were decided; if one of
            // them was taken, enter still leaves it out. After `#if 0` it is taken, and after an
            // undecided #if it stays Unknown, so both branches remain.
            Known value = k == "else" ? (f.all_known ? Known::True : Known::Unknown) : branches.condition(d.words);
            enter(f, value, d.end);
        } else if (k == "endif" && !stack.empty()) {
            leave(stack.back(), d.begin);
            stack.pop_back();
        } else if ((k == "define" || k == "undef") && !d.words.empty() && !left_out()) {
            // Definitions in left-out branches are skipped. Where the branch is not certain, the
            // name is erased and so becomes Unknown: in `#ifndef G` followed by `#define G`, with
            // G not seen before, G stays undecided afterwards.
            Macro macro{k == "define", false, 0};
            // Only a name followed by a single literal gets a value: `#define N 4` does, while
            // `#define N (4)` is merely defined.
            if (macro.defined && d.words.size() == 2 && isdigit((unsigned char)d.words[1][0])) {
                char *end = nullptr;
                macro.value = strtol(d.words[1].c_str(), &end, 0);
                macro.number = *end == '\0';
            }
            // A definition in a branch the text does not decide may or may not happen.
            if (certain())
                branches.macros[d.words[0]] = macro;
            else
                branches.macros.erase(d.words[0]);
        }
    }
    std::sort(inactive.begin(), inactive.end());
    return inactive;
}

HlslCode active_code(const HlslCode &code, const std::vector<std::pair<size_t, size_t>> &inactive)
{
    std::vector<HlslToken> tokens;
    tokens.reserve(code.tokens.size());
    // The ranges stand apart in the text's order, as the tokens do: one walk over both.
    size_t range = 0;
    for (const HlslToken &token : code.tokens) {
        // Ranges are half-open, so with [10, 20) a token at 10 is dropped and one at 20 is kept.
        // The index only moves forward, which needs both lists in text order.
        while (range < inactive.size() && inactive[range].second <= token.begin)
            range++;
        if (range == inactive.size() || token.begin < inactive[range].first)
            tokens.push_back(token);
    }
    // The kept tokens still carry their offsets into the same text, but their indices no longer
    // match those in `code`.
    return HlslCode(code.text, std::move(tokens));
}

bool in_inactive_branch(const std::vector<std::pair<size_t, size_t>> &inactive, size_t offset)
{
    // The largest second value makes a range that starts exactly at `offset` sort before the key,
    // so the range before `after` is the only one that can hold it. For [10, 20), offset 10 is
    // inside and 20 is not.
    auto after = std::upper_bound(inactive.begin(), inactive.end(), std::make_pair(offset, ~size_t(0)));
    return after != inactive.begin() && offset < std::prev(after)->second;
}

std::vector<ConditionalBranch> conditional_branches(const std::string &text)
{
    std::vector<ConditionalBranch> branches;
    if (text.find("#if") == std::string::npos)
        return branches;
    std::vector<std::pair<size_t, size_t>> open;  // per conditional: its #if, where its branch starts
    for (const Directive &d : directives(text)) {
        const std::string &k = d.keyword;
        if (k == "if" || k == "ifdef" || k == "ifndef") {
            open.push_back({d.begin, d.end});
        } else if ((k == "elif" || k == "else" || k == "endif") && !open.empty()) {
            // Branches are listed as they close, so inner ones come before the one around them.
            // The offset of the opening #if serves as the identity shared by all branches of one
            // conditional.
            branches.push_back({open.back().second, d.begin, open.back().first});
            open.back().second = d.end;
            if (k == "endif")
                open.pop_back();
        }
    }
    return branches;
}

BranchPath branches_holding(const std::vector<ConditionalBranch> &branches, size_t offset)
{
    BranchPath path;
    for (const ConditionalBranch &branch : branches)
        if (offset >= branch.begin && offset < branch.end)
            path.push_back({branch.conditional, branch.begin});
    // Sorting by the conditional's offset puts the outermost first, the order
    // in_exclusive_branches needs to walk two paths together.
    std::sort(path.begin(), path.end());
    return path;
}

bool in_exclusive_branches(const BranchPath &a, const BranchPath &b)
{
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        // The same conditional with different branch starts means the two places cannot both be
        // compiled. With an #if at 0 and branches from 6 and 40, (0, 6) against (0, 40) is
        // exclusive; two separate conditionals are not, even with opposite conditions.
        if (a[i].first == b[j].first && a[i].second != b[j].second)
            return true;
        // The path with the smaller offset advances, so a conditional found in only one path is
        // passed over without losing a later match.
        if (a[i].first <= b[j].first)
            i++;
        else
            j++;
    }
    return false;
}

std::vector<Directive> preprocessor_directives(const std::string &text) { return directives(text); }
