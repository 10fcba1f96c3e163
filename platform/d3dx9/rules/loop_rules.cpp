/* The platform's loop rules on glslang's tree: each loop's bound (rep and loop
   count to 255, [unroll(n)] cuts at n, the compiler unrolls known counts
   above 255), a float counter where the loop's own condition does not keep to
   that bound, and the refusals of the platform's compiler for the loops the
   entry point reaches. */
#include "rules/loop_rules.h"

#include "source/hlsl_messages.h"
#include "rules/loop_counts.h"
#include "tree/tree_edit.h"

#include <algorithm>
#include <set>

using namespace glslang;

namespace {

/* Rule: the rep and loop instructions take their count from i#.x, whose
   legal range is [0, 255], and nest at most 4 deep in ps_3_0 (loop/rep
   nesting, StaticFlowControlDepth). A loop the compiler cannot count is
   built as rep with 255 and a break on the condition. The compiler unrolls
   where a rolled loop cannot be built and follows an unrolled loop for up to
   1024 iterations; past that it refuses the loop. */
// kRepCount, kLoopNesting and kUnrollLimit: loop_rules.h.

/* Rule: [unroll(n)] runs at most n iterations; [unroll] of a known count
   unrolls it (of an unknown count it is refused, below), and with an n the
   text does not show (a macro) as far as the unroller follows; [loop] keeps
   flow control, so the count stays rep's;
   a known count above 255 is unrolled; every other loop is rep 255. */
int bound(const TIntermLoop *loop, const LoopFacts &facts)
{
    if (facts.unroll > 0)
        return facts.unroll;
    if (loop->getDontUnroll())
        return kRepCount;
    if (facts.count > kRepCount && facts.count <= kUnrollLimit)
        return facts.count;
    return loop->getUnroll() && facts.count == kUnknownCount ? kUnrollLimit : kRepCount;
}

/* A loop the compiler cannot unroll: it must be a rep or loop block. */
bool stays_loop(const TIntermLoop *loop, const LoopFacts &facts)
{
    return facts.unroll == 0 && (loop->getDontUnroll() || (facts.count == kUnknownCount && !loop->getUnroll()));
}

bool too_long_to_unroll(const TIntermLoop *loop, const LoopFacts &facts)
{
    return facts.unroll == 0 && !loop->getDontUnroll() && facts.count > kUnrollLimit;
}

/* The facts of every loop in the tree, before any is rewritten. */
struct LoopSurvey : public TIntermTraverser {
    explicit LoopSurvey(const SourceFiles &files) : places_(files) {}
    SourcePlaces places_;
    std::map<const std::string *, std::vector<HlslToken>> tokens_;
    std::map<TIntermLoop *, LoopFacts> facts_;

    const std::vector<HlslToken> &code_tokens(const std::string *text)
    {
        auto found = tokens_.find(text);
        if (found != tokens_.end())
            return found->second;
        std::vector<HlslToken> &tokens = tokens_[text];
        HlslScanner scanner(*text);
        for (HlslToken token; scanner.next(&token);)
            if (token.kind != HlslTokenKind::Comment && !token.directive)
                tokens.push_back(token);
        return tokens;
    }

    bool visitLoop(TVisit, TIntermLoop *loop) override
    {
        LoopFacts &facts = facts_[loop];
        TIntermAggregate *parent = getParentNode() ? getParentNode()->getAsAggregate() : nullptr;
        TIntermNode *before = nullptr;
        if (parent) {
            TIntermSequence &sequence = parent->getSequence();
            auto at = std::find(sequence.begin(), sequence.end(), loop);
            before = at != sequence.end() && at != sequence.begin() ? *(at - 1) : nullptr;
        }
        facts.count = known_count(loop, before, kUnrollLimit);
        const std::string *text = nullptr;
        size_t at = places_.offset(loop->getLoc(), &text);
        if (at != std::string::npos) {
            size_t end = at;
            while (end < text->size() && is_word_char((*text)[end]))
                end++;
            facts.keyword = text->substr(at, end - at);
            if (loop->getUnroll())
                facts.unroll = unroll_count(*text, code_tokens(text), at, &facts.bare_unroll);
        }
        if (facts.keyword.empty())
            facts.keyword = loop->getTerminal() ? "for" : loop->testFirst() ? "while" : "do";
        return true;
    }
};

/* The refusals, for the loops the entry point reaches, through the functions
   it calls: a loop that cannot be unrolled inside four others that cannot,
   a known count past what the unroller follows, [unroll] on a count not
   known when compiling (the unroller needs the count, and the compiler's
   error names the attributes that lift it), and a return from a switch
   inside a loop that stays a loop. */
struct LoopChecks : public TIntermTraverser {
    LoopChecks(const std::map<TIntermLoop *, LoopFacts> &facts, std::vector<HlslDiagnostic> *errors)
        : TIntermTraverser(true, false, true), facts_(facts), errors_(errors)
    {
    }
    const std::map<TIntermLoop *, LoopFacts> &facts_;
    std::vector<HlslDiagnostic> *errors_;
    std::map<TString, TIntermAggregate *> functions_;
    std::set<std::pair<TIntermAggregate *, int>> walked_;
    std::set<TIntermLoop *> reported_;
    std::set<TIntermBranch *> reported_returns_;
    int depth_ = 0;           // the loops that stay loops around this point
    std::vector<char> flow_;  // 'l' for each of them, 's' for each switch, in this function, outside in

    void report(TIntermLoop *loop, const LoopFacts &facts, const std::string &text)
    {
        if (reported_.insert(loop).second)
            errors_->push_back(error_at(loop->getLoc(), facts.keyword, text));
    }

    bool visitLoop(TVisit visit, TIntermLoop *loop) override
    {
        const LoopFacts &facts = facts_.at(loop);
        bool rolled = stays_loop(loop, facts);
        if (visit == EvPostVisit) {
            depth_ -= rolled ? 1 : 0;
            if (rolled)
                flow_.pop_back();
            return true;
        }
        if (rolled)
            flow_.push_back('l');
        if (facts.bare_unroll && facts.count == kUnknownCount)
            report(loop, facts,
                   "unable to unroll the loop: its count is not known when compiling; use [unroll(n)] to force a "
                   "number, or [loop]");
        else if (too_long_to_unroll(loop, facts))
            report(loop, facts,
                   "unable to unroll the loop: it does not end within 1024 iterations, and rep and loop count to 255 "
                   "at most; use [unroll(n)] to force a higher number");
        if (rolled && ++depth_ > kLoopNesting)
            report(loop, facts,
                   "loops nest more than 4 deep here, as many as ps_3_0's rep and loop allow, and this loop's count "
                   "is not known when compiling, so it cannot be unrolled");
        return true;
    }

    bool visitSwitch(TVisit visit, TIntermSwitch *) override
    {
        if (visit == EvPreVisit)
            flow_.push_back('s');
        else
            flow_.pop_back();
        return true;
    }

    /* Rule: ps_3_0 leaves a switch (built as if blocks) inside a rep or loop
       block only by break; a return there would leave the loop from inside
       the if chain, which its flow control cannot build. In a loop the
       compiler unrolls, the return leaves straight-line code. */
    bool visitBranch(TVisit visit, TIntermBranch *node) override
    {
        if (visit != EvPreVisit || node->getFlowOp() != EOpReturn)
            return true;
        auto loop = std::find(flow_.begin(), flow_.end(), 'l');
        if (loop != flow_.end() && std::find(loop, flow_.end(), 's') != flow_.end() &&
            reported_returns_.insert(node).second)
            errors_->push_back(error_at(node->getLoc(), "return",
                                        "a return from a switch inside a loop cannot be compiled for ps_3_0"));
        return true;
    }

    bool visitAggregate(TVisit visit, TIntermAggregate *node) override
    {
        if (visit != EvPreVisit || node->getOp() != EOpFunctionCall || depth_ > kLoopNesting)
            return true;
        auto callee = functions_.find(node->getName());
        if (callee != functions_.end() && walked_.insert({callee->second, depth_}).second) {
            // A return in the callee leaves the callee, not the caller's loop.
            std::vector<char> caller_flow;
            caller_flow.swap(flow_);
            callee->second->traverse(this);
            flow_.swap(caller_flow);
        }
        return true;
    }
};

/* Rule: a loop leaves once it has run its bound (rep's count): a float
   counter, exact far beyond any bound, is tested before the loop's own
   condition (for, while) or after it (do), and counted where the loop goes
   on, so `continue` counts too. Loops whose own condition keeps to the bound
   are left as they are. */
struct LoopCounters : public TreeEditor {
    LoopCounters(TIntermediate *tree, const std::map<TIntermLoop *, LoopFacts> &facts,
                 std::vector<HlslDiagnostic> *errors, GeneratedNames *names)
        : TreeEditor(tree, errors, names), facts_(facts)
    {
    }
    const std::map<TIntermLoop *, LoopFacts> &facts_;
    std::map<TIntermNode *, TIntermNode *> moved_;  // a loop's body rewritten, for its own rewrite

    bool visitLoop(TVisit visit, TIntermLoop *loop) override
    {
        if (visit != EvPostVisit)
            return true;
        const LoopFacts &facts = facts_.at(loop);
        int limit = bound(loop, facts);
        TIntermNode *body = loop->getBody();
        if (moved_.count(body))
            body = moved_[body];
        bool counted = facts.count == kUnknownCount || facts.count > limit;
        if (!counted && body == loop->getBody())
            return true;
        const TSourceLoc &loc = loop->getLoc();
        TIntermTyped *more = loop->getTerminal();
        TIntermTyped *test = loop->getTest();
        TIntermAggregate *sequence = new TIntermAggregate(EOpSequence);
        sequence->setLoc(loc);
        if (counted) {
            TVariable *counter = temporary(TType(EbtFloat));
            sequence->getSequence().push_back(
                tree_->addAssign(EOpAssign, use(counter, loc), float_constant(0.0, loc), loc));
            TIntermTyped *within =
                tree_->addBinaryNode(EOpLessThan, use(counter, loc), float_constant(limit, loc), loc, TType(EbtBool));
            TIntermTyped *count = tree_->addAssign(EOpAddAssign, use(counter, loc), float_constant(1.0, loc), loc);
            more = more ? comma(more, count, loc) : count;
            if (!test)
                test = within;
            else if (loop->testFirst())
                test = tree_->addBinaryNode(EOpLogicalAnd, within, test, loc, TType(EbtBool));
            else
                test = tree_->addBinaryNode(EOpLogicalAnd, test, within, loc, TType(EbtBool));
        }
        TIntermLoop *bounded = new TIntermLoop(body, test, more, loop->testFirst());
        bounded->setLoc(loc);
        if (loop->getUnroll())
            bounded->setUnroll();
        if (loop->getDontUnroll())
            bounded->setDontUnroll();
        sequence->getSequence().push_back(bounded);
        if (!replace_statement(loop, sequence)) {
            if (getParentNode() && getParentNode()->getAsLoopNode())
                moved_[loop] = sequence;
            else
                error(loc, facts.keyword, "the loop cannot be given its bound here; put it in braces");
        }
        return true;
    }
};

}  // namespace

std::map<TIntermLoop *, LoopFacts> survey_loops(TIntermediate *tree, const SourceFiles &files)
{
    LoopSurvey survey(files);
    tree->getTreeRoot()->traverse(&survey);
    return std::move(survey.facts_);
}

void apply_loop_rules(TIntermediate *tree, const SourceFiles &files, std::vector<HlslDiagnostic> *errors,
                      GeneratedNames *names)
{
    TIntermNode *root = tree->getTreeRoot();
    const std::map<TIntermLoop *, LoopFacts> facts = survey_loops(tree, files);
    if (facts.empty())
        return;

    LoopChecks checks(facts, errors);
    TIntermAggregate *entry = nullptr;
    for (TIntermNode *node : root->getAsAggregate()->getSequence()) {
        TIntermAggregate *function = node->getAsAggregate();
        if (function && function->getOp() == EOpFunction) {
            checks.functions_[function->getName()] = function;
            if (function->getName().c_str() == tree->getEntryPointMangledName())
                entry = function;
        }
    }
    if (entry)
        entry->traverse(&checks);

    LoopCounters counters(tree, facts, errors, names);
    root->traverse(&counters);
}
