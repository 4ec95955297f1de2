/*
 * Presents an experiment's tests to a filter by position: the constructor gathers their pointers
 * once, and later calls use the index to reach a test, its field contents or a formula result. A
 * single expression object keeps the compiled formula, so EvaluateFormula answers for the formula
 * last given to CompileFormula.
 */
#include "results/EvaluatorTestSource.h"

#include "experiment/Experiment.h"

CEvaluatorTestSource::CEvaluatorTestSource(const CExperiment& experiment, const CFieldArray* fields)
    : m_Experiment(experiment), m_Fields(fields ? *fields : experiment.Fields())
{
    m_Tests.reserve(experiment.Tests().size());
    for (const auto& [id, test] : experiment.Tests())
        m_Tests.push_back(test.get());
}

tFilterTest CEvaluatorTestSource::GetTest(std::size_t index) const
{
    // The index is not checked here; it must be below GetTestCount().
    const CInfosTest& test = *m_Tests[index];
    return {test.m_Id, test.m_IdProtocol, test.m_IdAnimal};
}

std::optional<int> CEvaluatorTestSource::GetFieldType(int idField) const
{
    const CField* field = FindFieldById(m_Fields, idField);
    return field ? std::optional<int>(field->m_Type) : std::nullopt;
}

std::optional<tFilterFieldValue> CEvaluatorTestSource::FindFieldContent(std::size_t test, int idField) const
{
    const tFieldContent* content = m_Tests[test]->FindFieldContent(m_Experiment, idField);
    if (!content)
        return std::nullopt;
    return tFilterFieldValue{content->m_Type, content->m_IdChoice};
}

bool CEvaluatorTestSource::CompileFormula(const wxString& formula, bool flag)
{
    // Compiling and evaluating get the same field list, so a tag refers to the same field in both.
    return m_Expression.Compile(formula, flag, m_Experiment, &m_Fields);
}

bool CEvaluatorTestSource::EvaluateFormula(std::size_t test)
{
    return m_Expression.Evaluate(*m_Tests[test], m_Experiment, &m_Fields);
}
