// Filter formulas come from users and from experiment files: any text must compile or be refused
// with a message, evaluate without fault, and survive the conversion between its two forms.
#include "experiment/Experiment.h"
#include "results/Evaluator.h"
#include "results/FormulaTags.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{

// Builds the experiment on the first call and hands the same one to each later input, so the setup
// is paid for once; it is never deleted.
CExperiment& Experiment()
{
    static CExperiment* experiment = []
    {
        auto* e = new CExperiment;
        for (int type : {kFieldText, kFieldNumeric, kFieldChoice})
        {
            auto field = std::make_unique<CField>();
            // The id is type + 1 and the name is f followed by the type number, which gives
            // formulas fixed fields to refer to.
            field->m_Id = type + 1;
            field->m_Name = wxString::Format("f%d", type);
            field->m_Type = type;
            field->m_Category = kFieldOfTests;
            e->Fields().Add(std::move(field));
        }
        auto test = std::make_unique<CInfosTest>();
        test->m_Id = 1;
        test->m_DateAnalyse = 1;
        test->m_Distance = 123.4;
        test->SetFieldText(1, "a,b");
        test->SetFieldNumber(2, 7);
        e->Tests().Put(1, std::move(test));
        // Test 2 gets no values, so a compiled formula also meets blank data.
        e->Tests().Put(2, std::make_unique<CInfosTest>());
        return e;
    }();
    return *experiment;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    CExperiment& experiment = Experiment();
    for (bool tagForm : {true, false})
    {
        CMathExpression expression;
        // Refusing non-empty text is fine, but a reported error with no message traps.
        if (expression.Compile(text, tagForm, experiment))
        {
            for (const auto& [id, test] : experiment.Tests())
                expression.Evaluate(*test, experiment);
        }
        else if (!text.empty() && expression.HasError() && expression.GetErrorText().empty())
            __builtin_trap();
    }
    // The inner result goes back through with the second argument flipped; nothing is compared, so
    // only a fault shows here.
    TranslateFormulaTags(TranslateFormulaTags(text, true, true, experiment, nullptr), false, true, experiment,
                         nullptr);
    TranslateFormulaTags(text, true, false, experiment, &experiment.Fields().All());
    return 0;
}
