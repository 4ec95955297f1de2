#pragma once

// The open experiment's tests as a filter reads them, with formulas compiled and evaluated by
// CMathExpression. Holds pointers into the experiment: user-interface thread, while its tests
// and fields stay as they are.

#include "protocol/Filter.h"
#include "results/Evaluator.h"

#include <vector>

class CExperiment;

class CEvaluatorTestSource : public CFilterTestSource
{
public:
    // fields: the experiment's when null.
    explicit CEvaluatorTestSource(const CExperiment& experiment, const CFieldArray* fields = nullptr);

    std::size_t GetTestCount() const override { return m_Tests.size(); }
    tFilterTest GetTest(std::size_t index) const override;
    std::optional<int> GetFieldType(int idField) const override;
    std::optional<tFilterFieldValue> FindFieldContent(std::size_t test, int idField) const override;
    // flag: the formula holds the stored tags.
    bool CompileFormula(const wxString& formula, bool flag) override;
    bool EvaluateFormula(std::size_t test) override;

    const CMathExpression& GetExpression() const { return m_Expression; }

private:
    const CExperiment& m_Experiment;
    const CFieldArray& m_Fields;
    std::vector<const CInfosTest*> m_Tests;
    CMathExpression m_Expression;
};
