/* Runs the pass list on the unit, and checks it in the test build. */
#include "pass_driver.h"

#include "compile_passes.h"
#include "compile_unit.h"
#include "source/preprocessor_branches.h"

#include <algorithm>

namespace {

bool g_checks = false;

bool in_scope(const CompilePass &pass, PassKind kind, bool main)
{
    return pass.kind == kind && (main || pass.scope == PassScope::EveryFile);
}

/* One text rewrite, with the column contract checked in the test build. */
bool rewrite_text(const CompilePass &pass, CompileUnit &unit, FileText *file)
{
    TextTokens &code = file->code;
    code.scan_again_if_rewritten();
    code.writes.clear();
    code.insertions.clear();
    if (!g_checks)
        return pass.run(unit, file);
    const std::string before = code.text;
    bool ok = pass.run(unit, file);
    std::string broken = column_contract_break(before, code);
    if (!broken.empty()) {
        unit.diagnostics.push_back({file->name, 1, 1, "", "text pass '" + std::string(pass.name) + "' " + broken});
        return false;
    }
    return ok;
}

/* The checks and the blanking, on a file's first read. */
bool check_and_blank(CompileUnit &unit, const std::string &name, bool main)
{
    std::string &text = unit.files[name];
    TextTokens code(text);
    FileText file(name, main, code);
    // Only the first refusal of all files counts.
    bool refused = !unit.diagnostics.empty();
    for (const CompilePass &pass : compile_passes())
        if (!refused && in_scope(pass, PassKind::TextCheck, main))
            refused = !pass.run(unit, &file);
    for (const CompilePass &pass : compile_passes())
        if (in_scope(pass, PassKind::TextBlank, main))
            rewrite_text(pass, unit, &file);
    unit.tokens[name] = code.take_tokens();
    return !refused;
}

/* Whether every byte outside the writes is the author's and every line still
   ends where it ended: then no token can have moved. It compares the bytes
   between the writes as blocks, so a pass over a large file that writes a few
   tokens costs about one comparison of the file; the token scan that names the
   token that moved runs only when this fails. */
bool same_lines(const std::string &before, const std::string &text, std::vector<std::pair<size_t, size_t>> writes)
{
    std::sort(writes.begin(), writes.end());
    size_t checked = 0;
    for (const auto &range : writes) {
        size_t begin = std::min(range.first, before.size()), end = std::min(range.second, before.size());
        if (begin > checked && text.compare(checked, begin - checked, before, checked, begin - checked) != 0)
            return false;
        for (size_t i = std::max(begin, checked); i < end; ++i)
            if ((text[i] == '\n') != (before[i] == '\n'))
                return false;
        checked = std::max(checked, end);
    }
    return text.compare(checked, std::string::npos, before, checked, std::string::npos) == 0;
}

}  // namespace

const HlslCode &FileText::active()
{
    if (!active_) {
        // The branches the preprocessor leaves out hold nothing the platform's compiler reads.
        const std::vector<std::pair<size_t, size_t>> inactive = inactive_branches(code.text);
        if (inactive.empty())
            return code;
        active_.emplace(active_code(code, inactive));
    }
    return *active_;
}

const Scopes &FileText::scopes()
{
    if (!scopes_)
        scopes_ = scopes_of(active());
    return *scopes_;
}

bool text_for_glslang(CompileUnit &unit, const std::string &name, std::string *given)
{
    const bool main = name == unit.request.file;
    bool refused = !unit.tokens.count(name) && !check_and_blank(unit, name, main);
    *given = unit.files[name];
    TextTokens code(*given, unit.tokens[name]);
    FileText file(name, main, code);
    for (const CompilePass &pass : compile_passes())
        if (!refused && in_scope(pass, PassKind::TextRewrite, main) && !rewrite_text(pass, unit, &file))
            refused = true;
    return !refused;
}

bool run_compile_passes(CompileUnit &unit)
{
    const std::vector<CompilePass> &passes = compile_passes();
    if (g_checks) {
        std::string error = pass_order_error(passes);
        if (!error.empty()) {
            unit.diagnostics.push_back({unit.request.file, 1, 1, "", "pass list: " + error});
            return false;
        }
    }
    PassKind last = PassKind::TextCheck;
    for (const CompilePass &pass : passes) {
        if (is_text_pass(pass.kind))
            continue;
        bool rewrites = pass.kind == PassKind::TreeRewrite && last == PassKind::TreeRewrite;
        if (!unit.diagnostics.empty() && !rewrites)
            return false;
        if (!pass.run(unit, nullptr))
            return false;
        last = pass.kind;
    }
    return unit.diagnostics.empty();
}

void set_pass_checks(bool on) { g_checks = on; }

std::string column_contract_break(const std::string &before, const TextTokens &after)
{
    if (after.insertions.empty() && after.writable.size() == before.size() &&
        same_lines(before, after.writable, after.writes))
        return std::string();
    std::string text = after.writable;
    SourceLines lines_before(before);
    for (auto at = after.insertions.rbegin(); at != after.insertions.rend(); ++at) {
        size_t offset = at->first, length = at->second;
        std::string inserted = text.substr(offset, length);
        size_t last_line = inserted.rfind('\n', inserted.size() >= 2 ? inserted.size() - 2 : 0);
        last_line = last_line == std::string::npos ? 0 : last_line + 1;
        int line = 0, column = 0;
        lines_before.position(std::min(offset, before.size()), &line, &column);
        int numbered = numbered_line(before, 0, std::min(offset, before.size()), 1);
        if (column != 1 || inserted.empty() || inserted.back() != '\n' ||
            inserted.compare(last_line, std::string::npos, "#line " + std::to_string(numbered) + "\n") != 0)
            return "inserted lines at line " + std::to_string(line) +
                   " that are not whole lines ending in a #line of that line";
        text.erase(offset, length);
    }
    if (text.size() != before.size())
        return "changed the text's length by " + std::to_string((long)text.size() - (long)before.size());
    if (same_lines(before, text, after.writes))
        return std::string();
    std::vector<bool> written(before.size() + 1, false);
    for (const auto &range : after.writes)
        std::fill(written.begin() + std::min(range.first, before.size()),
                  written.begin() + std::min(range.second, before.size()), true);
    SourceLines lines_after(text);
    for (const HlslToken &token : hlsl_code_tokens(before)) {
        if (std::find(written.begin() + token.begin, written.begin() + token.end, true) != written.begin() + token.end)
            continue;
        int line = 0, column = 0, line_now = 0, column_now = 0;
        lines_before.position(token.begin, &line, &column);
        lines_after.position(token.begin, &line_now, &column_now);
        if (text.compare(token.begin, token.end - token.begin, before, token.begin, token.end - token.begin) != 0 ||
            line != line_now || column != column_now)
            return "moved '" + before.substr(token.begin, token.end - token.begin) + "' from line " +
                   std::to_string(line) + " column " + std::to_string(column);
    }
    return std::string();
}
