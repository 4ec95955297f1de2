#pragma once

// A filter formula compiled once and evaluated for each test: its tags become variables of the
// expression parser, filled from the test before each evaluation. Parser errors become a message
// in the interface language with a caret under the place of the error. User-interface thread.

#include "animals/Field.h"

#include <wx/string.h>

#include <memory>
#include <vector>

class CExperiment;
class CFormulaParser;
class CInfosTest;
class CInfosTestContext;
struct tParserFailure;

// Longer formulas are refused before they reach the parser.
inline constexpr size_t kMaxFormulaLength = 4000;

// A variable defined from a tag.
struct tMathVar
{
    // A built-in variable 0..38, or 100 + a user field's id.
    int m_TagId = -1;
    // 0..2 for the variables with units.
    int m_Unit = 0;
    bool m_bString = false;
    // The parser's handle.
    size_t m_Index = 0;
    // What the formula wrote in its place.
    wxString m_Tag;
    wxString m_Name;
};

// One item of the formula editor's tree of insertable names.
struct tFormulaTreeItem
{
    wxString m_Text;
    // 1 inserts the text, 2 the operator between its last parentheses, 0 nothing.
    int m_Data = 0;
    // Index of the parent item; -1 at the root.
    int m_Parent = -1;
    bool m_bExpanded = false;
};

class CMathExpression
{
public:
    CMathExpression();
    ~CMathExpression();
    CMathExpression(const CMathExpression&) = delete;
    CMathExpression& operator=(const CMathExpression&) = delete;

    void Clear();
    // tagForm: the formula holds the stored tags, else the names in square brackets. fields: the
    // experiment's when null. False, without error text, for an empty formula.
    bool Compile(const wxString& formula, bool tagForm, const CInfosTestContext& experiment,
                 const CFieldArray* fields = nullptr);
    // The compiled formula gives exactly 1 for the test. The built-in numbers of a test that is
    // not analysed are NaN, so that no comparison on them holds.
    bool Evaluate(const CInfosTest& test, const CInfosTestContext& experiment,
                  const CFieldArray* fields = nullptr);
    // The items of the formula editor's tree, in order, each after its parent.
    void FillVariableTree(std::vector<tFormulaTreeItem>& items, bool withVariables, bool withOperators,
                          int idProtocol, const CExperiment& experiment,
                          const CFieldArray* fields = nullptr) const;

    bool HasError() const { return m_nError != 0; }
    const wxString& GetErrorText() const { return m_strError; }
    const wxString& GetSource() const { return m_strSource; }
    // The text handed to the parser.
    const wxString& GetWorkingText() const { return m_strWorking; }
    const std::vector<tMathVar>& GetVariables() const { return m_Variables; }

private:
    bool DefineTagVariable(const wxString& tag, bool isString, int tagId, int& counter, int unit);
    void TranslateParserError(const tParserFailure& failure);
    // An error of our own, in the pattern of the parser's.
    void SetError(const wxString& message);

    std::unique_ptr<CFormulaParser> m_pParser;
    wxString m_strSource;
    wxString m_strWorking;
    wxString m_strErrorPattern;
    int m_nError = 0;
    wxString m_strError;
    std::vector<tMathVar> m_Variables;
};

// The text that selecting the item inserts into the formula.
wxString GetTreeInsertText(const tFormulaTreeItem& item);
