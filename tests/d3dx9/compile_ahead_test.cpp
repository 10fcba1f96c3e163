/* Which entry point the compile server's helper compiles ahead, one row per
   sequence of requests: the choice is a plain function of the reads so far,
   so no process is forked here. */
#include "server/compile_ahead.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct Step {
    const char *settings;  // "FILE [NAME=VALUE] [PROFILE]"
    const char *entry;
    const char *ahead;  // the entry point compiled ahead, "" for none
};

struct Row {
    const char *name;
    std::vector<Step> steps;
};

const Row kRows[] = {
    {"the first read compiles nothing ahead", {{"main.fx", "ps_main", ""}, {"main.fx", "ps_main_f", ""}}},
    {"the next read compiles the entry point that followed",
     {{"main.fx", "ps_main", ""},
      {"main.fx", "ps_main_f", ""},
      {"main.fx", "ps_main", "ps_main_f"},
      {"main.fx", "ps_main_f", ""}}},
    {"each entry point brings the one after it",
     {{"main.fx", "a", ""},
      {"main.fx", "b", ""},
      {"main.fx", "c", ""},
      {"main.fx", "a", "b"},
      {"main.fx", "b", "c"},
      {"main.fx", "c", ""}}},
    {"the order of the last read counts, and nothing asked for in this one is compiled again",
     {{"main.fx", "ps_main", ""},
      {"main.fx", "ps_main_f", ""},
      {"main.fx", "ps_main_f", ""},
      {"main.fx", "ps_main", ""},
      {"main.fx", "ps_main_f", "ps_main"}}},
    {"a repeated entry point alone starts a read",
     {{"main.fx", "a", ""}, {"main.fx", "a", ""}, {"main.fx", "b", ""}, {"main.fx", "a", "b"}}},
    {"an entry point the last read did not ask for brings nothing",
     {{"main.fx", "a", ""}, {"main.fx", "b", ""}, {"main.fx", "x", ""}, {"main.fx", "a", "b"}}},
    {"another file between two reads forgets the first",
     {{"main.fx", "ps_main", ""},
      {"main.fx", "ps_main_f", ""},
      {"other.fx", "ps_main", ""},
      {"main.fx", "ps_main", ""},
      {"main.fx", "ps_main_f", ""},
      {"main.fx", "ps_main", "ps_main_f"}}},
    {"other defines are another file",
     {{"main.fx", "ps_main", ""},
      {"main.fx", "ps_main_f", ""},
      {"main.fx F=1", "ps_main", ""},
      {"main.fx F=1", "ps_main_f", ""},
      {"main.fx F=1", "ps_main", "ps_main_f"},
      {"main.fx F=2", "ps_main", ""}}},
    {"another profile is another file",
     {{"main.fx", "ps_main", ""}, {"main.fx", "ps_main_f", ""}, {"main.fx ps_2_0", "ps_main", ""}}},
};

HlslCompileRequest request_for(const Step &step)
{
    HlslCompileRequest request;
    request.profile = "ps_3_0";
    request.entry = step.entry;
    std::istringstream words(step.settings);
    words >> request.file;
    for (std::string word; words >> word;) {
        size_t equals = word.find('=');
        if (equals == std::string::npos)
            request.profile = word;
        else
            request.defines.push_back({word.substr(0, equals), word.substr(equals + 1)});
    }
    return request;
}

TEST(CompileAhead, TheNextEntryPointComesFromTheLastReadOfTheSameFile)
{
    for (const Row &row : kRows) {
        EntryReads reads;
        for (size_t at = 0; at < row.steps.size(); at++) {
            const Step &step = row.steps[at];
            const HlslCompileRequest request = request_for(step);
            HlslCompileRequest ahead;
            bool chosen = note_and_choose_ahead(&reads, request, &ahead);
            EXPECT_EQ(chosen ? ahead.entry : "", step.ahead) << row.name << ", request " << at;
            EXPECT_TRUE(!chosen || (ahead.file == request.file && ahead.defines == request.defines &&
                                    ahead.profile == request.profile))
                << row.name << ", request " << at << ": compiled ahead with other settings";
        }
    }
}

/* After a save the server compiles again what the caller will ask for: the
   current read's entry points, then the rest of the read before. */
TEST(CompileAhead, ASaveCompilesTheCurrentReadThenTheRestOfTheLast)
{
    const std::pair<std::vector<const char *>, std::vector<std::string>> rows[] = {
        {{"ps_main", "ps_main_f"}, {"ps_main", "ps_main_f"}},
        {{"a", "b", "c", "a", "b"}, {"a", "b", "c"}},
        {{"a", "b", "a"}, {"a", "b"}},
        {{"b", "a", "c", "b"}, {"b", "a", "c"}},
    };
    for (const auto &row : rows) {
        EntryReads reads;
        HlslCompileRequest ahead;
        for (const char *entry : row.first)
            note_and_choose_ahead(&reads, request_for({"main.fx", entry, ""}), &ahead);
        EXPECT_EQ(entries_to_compile_again(reads), row.second) << row.first.size() << " requests";
    }
}

/* The draw recipe noted last for an entry point of the same settings. */
TEST(CompileAhead, ARecipeBelongsToOneEntryPointOfOneRead)
{
    DrawRecipes recipes;
    auto note = [&recipes](const char *settings, const char *entry, const char *recipe) {
        HlslCompileRequest noted = request_for({settings, entry, ""});
        noted.note = true;
        noted.draw_recipe = recipe;
        recipes.note(noted);
    };
    note("main.fx", "ps_main", "first");
    note("main.fx", "ps_main_f", "second");
    note("main.fx F=1", "ps_main", "defined");
    note("main.fx", "ps_main", "first again");
    EXPECT_EQ(recipes.of(request_for({"main.fx", "ps_main", ""})), "first again");
    EXPECT_EQ(recipes.of(request_for({"main.fx", "ps_main_f", ""})), "second");
    EXPECT_EQ(recipes.of(request_for({"main.fx F=1", "ps_main", ""})), "defined");
    EXPECT_EQ(recipes.of(request_for({"main.fx ps_2_0", "ps_main", ""})), "");
    EXPECT_EQ(recipes.of(request_for({"other.fx", "ps_main", ""})), "");
}

}  // namespace
