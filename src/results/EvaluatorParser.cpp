/*
 * Wraps a muParserX parser so that a formula is compiled once and evaluated many times. Defining a
 * variable creates a value object and hands out its index; setting writes into that object, and
 * the parser reads the same object through a pointer at evaluation. Defining, compiling and
 * evaluating run through one guard that turns exceptions into a tParserFailure. Evaluation is
 * refused until a compile has succeeded.
 */
#include "results/EvaluatorParser.h"

#include <mpParser.h>

#include <new>
#include <vector>

struct CFormulaParser::Impl
{
    mup::ParserX m_Parser{mup::pckCOMMON | mup::pckUNIT | mup::pckNON_COMPLEX | mup::pckSTRING};
    // The parser keeps pointers to these: they must not move.
    std::vector<std::unique_ptr<mup::Value>> m_Values;
    // Holds the outcome of the last Compile, so a formula that failed to parse cannot be evaluated
    // in place of an earlier good one.
    bool m_bCompiled = false;
};

namespace
{

void Fill(tParserFailure& failure, mup::ParserError& error)
{
    const mup::ErrorContext& context = error.GetContext();
    failure.m_Code = context.Errc;
    failure.m_BytePos = context.Pos;
    failure.m_Ident = context.Ident;
    failure.m_Hint = context.Hint;
    failure.m_Type1 = context.Type1;
    failure.m_Type2 = context.Type2;
    failure.m_Arg = context.Arg;
}

void FillInternal(tParserFailure& failure)
{
    // The caller's structure may still hold an earlier error; resetting it whole puts the position
    // back to -1 and empties the texts.
    failure = tParserFailure();
    failure.m_Code = mup::ecINTERNAL_ERROR;
}

// Runs a call into the parser; nothing it throws leaves here.
template <class F> bool Guarded(tParserFailure& failure, F&& call)
{
    // On success failure is left as it was, so it means something only after a false return. A
    // parser error is caught apart from the others because it alone carries a context to copy.
    try
    {
        call();
        return true;
    }
    catch (mup::ParserError& error)
    {
        Fill(failure, error);
    }
    catch (const std::bad_alloc&)
    {
        FillInternal(failure);
    }
    catch (const std::exception&)
    {
        FillInternal(failure);
    }
    return false;
}

} // namespace

CFormulaParser::CFormulaParser() : m_pImpl(std::make_unique<Impl>()) {}

CFormulaParser::~CFormulaParser() = default;

bool CFormulaParser::DefineNumber(const std::string& name, std::size_t& index, tParserFailure& failure)
{
    return Guarded(failure,
                   [&]
                   {
                       // Indexes are positions in m_Values, so nothing is removed from it: if
                       // DefineVar refuses the name, the new value stays behind unused and earlier
                       // indexes still hold.
                       m_pImpl->m_Values.push_back(std::make_unique<mup::Value>(0.0));
                       index = m_pImpl->m_Values.size() - 1;
                       m_pImpl->m_Parser.DefineVar(name, mup::Variable(m_pImpl->m_Values.back().get()));
                   });
}

bool CFormulaParser::DefineString(const std::string& name, std::size_t& index, tParserFailure& failure)
{
    return Guarded(failure,
                   [&]
                   {
                       // Strings share the vector and its numbering with numbers: a string defined
                       // after two numbers gets index 2.
                       m_pImpl->m_Values.push_back(std::make_unique<mup::Value>(mup::string_type()));
                       index = m_pImpl->m_Values.size() - 1;
                       m_pImpl->m_Parser.DefineVar(name, mup::Variable(m_pImpl->m_Values.back().get()));
                   });
}

void CFormulaParser::SetNumber(std::size_t index, double value)
{
    // Assigns into the existing object instead of replacing the pointer, which the parser's
    // variable refers to. An index out of range is ignored.
    if (index < m_pImpl->m_Values.size())
        *m_pImpl->m_Values[index] = value;
}

void CFormulaParser::SetString(std::size_t index, const std::string& value)
{
    if (index < m_pImpl->m_Values.size())
        *m_pImpl->m_Values[index] = mup::string_type(value);
}

bool CFormulaParser::Compile(const std::string& expression, tParserFailure& failure)
{
    m_pImpl->m_bCompiled = false;
    // Asking for the expression's variables makes the parser build its program now, so that a
    // malformed formula is refused here rather than at the first test.
    m_pImpl->m_bCompiled = Guarded(failure,
                                   [&]
                                   {
                                       m_pImpl->m_Parser.SetExpr(expression);
                                       m_pImpl->m_Parser.GetExprVar();
                                   });
    return m_pImpl->m_bCompiled;
}

bool CFormulaParser::Evaluate(double& value, tParserFailure& failure)
{
    // Set first, so that a failed evaluation leaves 0 and not the previous test's value.
    value = 0;
    if (!m_pImpl->m_bCompiled)
    {
        FillInternal(failure);
        return false;
    }
    return Guarded(failure,
                   [&]
                   {
                       const mup::IValue& result = m_pImpl->m_Parser.Eval();
                       const char type = result.GetType();
                       // Booleans are tested first and mapped by hand: 3 > 2 yields 1.0. A result
                       // that is neither boolean nor scalar yields 0.0 without counting as a
                       // failure.
                       value = type == 'b'         ? (result.GetBool() ? 1.0 : 0.0)
                               : result.IsScalar() ? result.GetFloat()
                                                   : 0.0;
                   });
}
