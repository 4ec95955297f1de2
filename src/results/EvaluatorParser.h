#pragma once

// The expression parser behind filter formulas, in a file that includes no toolkit header (the
// parser's headers and the toolkit's both define _T). Texts are UTF-8 and positions count bytes.
// A formula can only compute: the parser gets its arithmetic, unit, comparison and string
// functions, never the matrix constructors, so no formula allocates more than its own length
// asks for. One thread at a time.

#include <cstddef>
#include <memory>
#include <string>

// Why the parser refused an expression or could not evaluate it.
struct tParserFailure
{
    // The parser's error code; -1 when it gave none (an unknown error).
    int m_Code = -1;
    // Byte offset in the expression; -1 when unknown.
    int m_BytePos = -1;
    std::string m_Ident;
    std::string m_Hint;
    // Type letters of a type conflict ('i', 'f', 's', 'b', 'm' ...), 0 when none.
    char m_Type1 = 0;
    char m_Type2 = 0;
    int m_Arg = 0;
};

class CFormulaParser
{
public:
    CFormulaParser();
    ~CFormulaParser();
    CFormulaParser(const CFormulaParser&) = delete;
    CFormulaParser& operator=(const CFormulaParser&) = delete;

    // A variable of that name, 0.0 or the empty string until set; index is its handle.
    bool DefineNumber(const std::string& name, std::size_t& index, tParserFailure& failure);
    bool DefineString(const std::string& name, std::size_t& index, tParserFailure& failure);
    // Indexes from Define; a number set on a string variable turns it into a number.
    void SetNumber(std::size_t index, double value);
    void SetString(std::size_t index, const std::string& value);

    // Parses the expression; false with the failure when it is not well formed.
    bool Compile(const std::string& expression, tParserFailure& failure);
    // The numeric value of the compiled expression (a true comparison gives 1, a text 0).
    bool Evaluate(double& value, tParserFailure& failure);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
