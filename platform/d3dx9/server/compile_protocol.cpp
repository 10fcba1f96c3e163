/* Writing and reading the compile server's messages (each format in the header). */
#include "server/compile_protocol.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The length goes out in this machine's byte order, which matches the little-endian format only on
// a little-endian processor. There "ab" becomes 02 00 00 00 61 62, and an empty field is four zero
// bytes, so it still differs from a missing one.
void put(std::string *out, const std::string &field)
{
    uint32_t size = (uint32_t)field.size();
    out->append(reinterpret_cast<const char *>(&size), sizeof size);
    out->append(field);
}

void put(std::string *out, long long number) { put(out, std::to_string(number)); }

/* Reads fields one after the other; once one is missing, every later take fails too. */
class Reader {
public:
    // Only a reference is kept, so the body must outlive the reader; the fields taken are copies.
    explicit Reader(const std::string &body) : body_(body) {}

    bool take(std::string *field)
    {
        uint32_t size = 0;
        // `at_` never passes the end of the body, so this unsigned subtraction cannot wrap.
        if (!ok_ || body_.size() - at_ < sizeof size)
            return ok_ = false;
        memcpy(&size, body_.data() + at_, sizeof size);
        at_ += sizeof size;
        // Compared with what is left, so a huge length from a broken message is refused before
        // anything is allocated for it.
        if (body_.size() - at_ < size)
            return ok_ = false;
        field->assign(body_, at_, size);
        at_ += size;
        return true;
    }
    bool take(long long *number)
    {
        std::string text;
        if (!take(&text))
            return false;
        char *end = nullptr;
        *number = strtoll(text.c_str(), &end, 10);
        // An empty field or one with trailing characters, such as "12x", fails the reader for
        // good, though `*number` has been written by then.
        return ok_ = !text.empty() && *end == '\0';
    }
    // Says nothing about success: a length of 5 with no bytes after it fails the take, yet leaves
    // the position at the end. Check the takes first.
    bool at_end() const { return at_ == body_.size(); }

private:
    const std::string &body_;
    size_t at_ = 0;
    bool ok_ = true;
};

void put(std::string *out, const ShaderCode &code)
{
    std::vector<DWORD> tokens = encode_shader_code(code);
    put(out, std::string(reinterpret_cast<const char *>(tokens.data()), tokens.size() * sizeof(DWORD)));
}

/* A code buffer's tokens, the last field of a message. */
bool take_code(Reader *in, ShaderCode *code)
{
    std::string bytes;
    if (!in->take(&bytes) || !in->at_end() || bytes.size() % sizeof(DWORD) != 0)
        return false;
    // Copied into a vector of DWORD because the bytes of a string need not be aligned for one.
    std::vector<DWORD> tokens(bytes.size() / sizeof(DWORD));
    memcpy(tokens.data(), bytes.data(), bytes.size());
    return decode_shader_code(tokens.data(), tokens.size(), code);
}

}  // namespace

std::string encode_compile_request(const HlslCompileRequest &request, int cpu_seconds)
{
    std::string body;
    put(&body, cpu_seconds);
    put(&body, request.file);
    put(&body, request.entry);
    put(&body, request.profile);
    // A DWORD with its top bit set stays positive as a long long: 0x80000000 travels as
    // "2147483648".
    put(&body, (long long)request.flags);
    put(&body, request.prefix);
    put(&body, request.note ? 1 : 0);
    put(&body, request.draw_recipe);
    // The defines carry no count, so they must stay last: the reader takes pairs until the body
    // ends.
    for (const auto &define : request.defines) {
        put(&body, define.first);
        put(&body, define.second);
    }
    return body;
}

bool decode_compile_request(const std::string &body, HlslCompileRequest *request, int *cpu_seconds)
{
    Reader in(body);
    long long limit = 0, flags = 0, note = 0;
    // The order must match encode_compile_request. On failure the request may be partly
    // overwritten, while `*cpu_seconds` is set only once all these fields are read.
    if (!in.take(&limit) || !in.take(&request->file) || !in.take(&request->entry) || !in.take(&request->profile) ||
        !in.take(&flags) || !in.take(&request->prefix) || !in.take(&note) || !in.take(&request->draw_recipe))
        return false;
    *cpu_seconds = (int)limit;
    request->flags = (DWORD)flags;
    request->note = note != 0;
    // Each pair taken moves on by at least its two lengths, so the loop ends; a name without a
    // value makes the whole request invalid.
    while (!in.at_end()) {
        std::pair<std::string, std::string> define;
        if (!in.take(&define.first) || !in.take(&define.second))
            return false;
        request->defines.push_back(define);
    }
    return true;
}

std::string encode_compile_result(const HlslCompileResult &result)
{
    std::string body;
    put(&body, result.ok ? 1 : 0);
    put(&body, result.unreadable ? 1 : 0);
    put(&body, result.messages);
    if (result.ok)
        put(&body, result.code);
    return body;
}

bool decode_compile_result(const std::string &body, HlslCompileResult *result)
{
    Reader in(body);
    long long ok = 0, unreadable = 0;
    if (!in.take(&ok) || !in.take(&unreadable) || !in.take(&result->messages))
        return false;
    result->ok = ok != 0;
    result->unreadable = unreadable != 0;
    // A failed result carries no code, so anything after its messages makes it invalid; for a good
    // one take_code checks the end.
    if (!result->ok)
        return in.at_end();
    return take_code(&in, &result->code);
}

std::string encode_compiled_ahead(const HlslCompileResult &result, const std::vector<SourceRead> &read)
{
    std::string body;
    // Wrapped as one field because a result's code must end its body; the files could not follow
    // it otherwise.
    put(&body, encode_compile_result(result));
    for (const SourceRead &file : read) {
        put(&body, file.name);
        put(&body, file.found ? 1 : 0);
        put(&body, file.text);
    }
    return body;
}

bool decode_compiled_ahead(const std::string &body, HlslCompileResult *result, std::vector<SourceRead> *read)
{
    Reader in(body);
    std::string result_body;
    if (!in.take(&result_body) || !decode_compile_result(result_body, result))
        return false;
    while (!in.at_end()) {
        SourceRead file;
        long long found = 0;
        if (!in.take(&file.name) || !in.take(&found) || !in.take(&file.text))
            return false;
        file.found = found != 0;
        read->push_back(std::move(file));
    }
    return true;
}

std::string encode_gl_check(const ShaderCode &code, int cpu_seconds, const std::string &draw_recipe)
{
    std::string body;
    put(&body, cpu_seconds);
    put(&body, draw_recipe);
    // The code goes last, since take_code refuses a message with anything after it.
    put(&body, code);
    return body;
}

bool decode_gl_check(const std::string &body, ShaderCode *code, int *cpu_seconds, std::string *draw_recipe)
{
    Reader in(body);
    long long limit = 0;
    if (!in.take(&limit) || !in.take(draw_recipe) || !take_code(&in, code))
        return false;
    *cpu_seconds = (int)limit;
    return true;
}

std::string encode_gl_verdict(GlVerdict verdict, const std::string &log)
{
    std::string body;
    put(&body, (long long)verdict);
    put(&body, log);
    return body;
}

bool decode_gl_verdict(const std::string &body, GlVerdict *verdict, std::string *log)
{
    Reader in(body);
    long long number = 0;
    // The range is checked before the cast, so that a number outside the enum, such as 3, never
    // becomes a verdict. On failure `*verdict` is untouched, but `*log` may have changed.
    if (!in.take(&number) || !in.take(log) || !in.at_end() || number < kGlLinks || number > kGlUnchecked)
        return false;
    *verdict = (GlVerdict)number;
    return true;
}
