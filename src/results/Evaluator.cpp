/*
 * Compiles a filter formula once and then tests it against one experiment test after another.
 * Compile replaces the tags of the formula with parser variables and records each in m_Variables;
 * Evaluate walks that list, loads the values of the given test into the parser and runs it.
 * Compile must therefore come first, and the variable list belongs to the parser it was filled
 * for. Failures of the parser are turned into translated text that points into the formula as the
 * user wrote it. A separate pair of functions lists what can be inserted into a formula and gives
 * the text to insert.
 */
#include "results/Evaluator.h"

#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "experiment/InfosTest.h"
#include "results/EvaluatorParser.h"
#include "results/FormulaTags.h"

#include "LangIds.h"

#include <array>
#include <cmath>
#include <limits>

namespace
{

constexpr int kTextErrorPattern = IDS_ERROR_IN_THE_FORMULA;
constexpr int kTextUserFields = IDS_USER_DEFINED_FIELDS;
constexpr int kTextLogicalOperators = IDS_LOGICAL_OPERATORS;
// First and last of a run of consecutive string ids; FillVariableTree walks the whole run, so both
// ends must move together with the strings.
constexpr int kTextFirstOperator = 687;
constexpr int kTextLastOperator = 694;
constexpr int kTextFormulaTooLong = IDS_FORMULA_TOO_LONG;
// A user field is recorded under this base plus its id, so field 7 becomes 107. The built-in tag
// ids must stay clear of these sums, because Evaluate tests for the built-in ones first.
constexpr int kFieldVariableBase = 100;
constexpr int kFrenchPrimaryLanguage = 12;

// Both texts are UTF-8 and may hold placeholders between dollar signs, which TranslateParserError
// fills in. The place of an entry in the table is its error code, so entries can't be reordered or
// removed alone.
struct tParserMessage
{
    const char* m_English;
    const char* m_French;
};

// By the parser's error code.
constexpr std::array<tParserMessage, 52> kParserMessages = {{
    {"Unexpected operator \"$IDENT$\" found at position $POS$.",
     "Operateur \"$IDENT$\" inattendu à la position $POS$."},
    {"Undefined token \"$IDENT$\" found at position $POS$.",
     "Jeton \"$IDENT$\" non défini à la position $POS$."},
    {"Unexpected end of expression found at position $POS$.",
     "Fin d'expression inattendu à la position $POS$."},
    {"Unexpected comma found at position $POS$.", "Virgule inattendu à la position $POS$."},
    {"Unexpected value \"$IDENT$\" found at position $POS$.",
     "Valeur \"$IDENT$\" inattendu à la position $POS$."},
    {"Unexpected variable \"$IDENT$\" found at position $POS$.",
     "Variable \"$IDENT$\" inattendu à la position $POS$."},
    {"Unexpected parenthesis \"$IDENT$\" found at position $POS$.",
     "Parenthèse \"$IDENT$\" inattendu à la position $POS$."},
    {"Unexpected string token found at position $POS$.", "Jeton de chaîne inattendu à la position $POS$."},
    {"The \"$IDENT$\" operator must be preceded by a closing bracket.",
     "L'opérateur \"$IDENT$\" doit être précédé d'une parenthèse de fermeture."},
    {"Unexpected newline.", "Nouvelle ligne inattendue."},
    {"String function called with a non string type of argument.",
     "Fonction de chaîne de caractères appelée avec un argument qui n'est pas une chaîne de caractères."},
    {"Numerical function called with a non value type of argument.",
     "Fonction numerique appelée avec un argument de type non numérique."},
    {"Missing parenthesis.", "Parenthèse manquante."},
    {"If-then-else operator is missing an else clause.", "'else' manquant dans une fonction 'If-then-else'."},
    {"Misplaced colon at position $POS$.", "caractère ':' inattendu à la $POS$."},
    {"Unexpected function \"$IDENT$\" found at position $POS$.",
     "Fonction \"$IDENT$\" inattendu à la position $POS$."},
    {"Unterminated string starting at position $POS$.",
     "Chaîne de caractères non terminée à partir de la position $POS$."},
    {"Too many parameters passed to function \"$IDENT$\".",
     "Trop de paramètres dans l'appel de la fonction \"$IDENT$\"."},
    {"Too few parameters passed to function \"$IDENT$\".",
     "Pas assez de paramètres dans l'appel de la fonction \"$IDENT$\"."},
    {"Value \"$IDENT$\" is of type '$TYPE1$'. There is no implicit conversion to type '$TYPE2$'.",
     "Valeur \"$IDENT$\" n'est pas de type '$TYPE1$'. Il n'y a pas de conversion implicite vers le type "
     "'$TYPE2$'."},
    {"Argument $ARG$ of function/operator \"$IDENT$\" is of type '$TYPE1$' whereas type '$TYPE2$' was "
     "expected.",
     "Argument $ARG$ de la fonction ou de l'opérateur \"$IDENT$\" est pas de type '$TYPE1$' alors que le "
     "type "
     "'$TYPE2$' était attendu."},
    {"Index to \"$IDENT$\" must be a positive integer value. '$TYPE1$' is not an acceptable type.",
     "L'index de \"$IDENT$\" doit être une valeur entière positive. '$TYPE1$' n'est pas un type acceptable."},
    {"Invalid argument type.", "Type d'argument non valide."},
    {"Value type conversion from type '$TYPE1$' to '$TYPE2$' is not supported.",
     "Conversion d'une valeur de type '$TYPE1$' vers '$TYPE2$' n'est pas prise en charge."},
    {"Array size mismatch.", "Incompatibilité de taille de tableau."},
    {"Using the index operator on the scalar variable \"$IDENT$\" is not allowed.",
     "Utilisation de l'opérateur d'index sur la variable scalaire \"$IDENTIFIER$\" non autorisée."},
    {"Unexpected \"[]\".", "\"[]\" inattendu."},
    {"Unexpected \"{}\".", "\"{}\" inattendu."},
    {"Invalid function, variable or constant name.", "Fonction, variable ou nom de constante inconnu."},
    {"Binary operator identifier conflicts with a built in operator.",
     "L'identificateur d'opérateur binaire est en conflit avec un opérateur intégré."},
    {"Invalid pointer to callback function.", "Pointeur non valide pour la fonction de rappel."},
    {"Invalid pointer to variable.", "Pointeur de variable non valide."},
    {"Parameter $ARG$ of function \"$IDENT$\" is invalid.",
     "Paramètre $ARG$ de la fonction \"$IDENT$\" non valide."},
    {"Invalid number of function arguments.", "Nombre d'arguments de fonction non valide."},
    {"Name conflict.", "Conflit de noms."},
    {"Invalid value for operator priority (must be greater or equal to zero).",
     "Valeur non valide pour la priorité de l'opérateur (doit être supérieure ou égale à zéro)."},
    {"Assignment operator \"$IDENT$\" can't be used in this context.",
     "L'opérateur d'affectation \"$IDENT$\" ne peut pas être utilisé dans ce contexte."},
    {"The value passed as argument to function/operator \"$IDENT$\" is not part of its domain.",
     "La valeur passée comme argument à la fonction ou à l'opérateur \"$IDENT$\" ne fait pas partie de son "
     "domaine."},
    {"Division by zero occurred.", "Division par zéro."},
    {"Parser error.", "Erreur interne."},
    {"Index to variable \"$IDENT$\" is out of bounds.", "Index de la variable \"$IDENT$\" hors limite."},
    {"Index operator dimension error.", "Erreur de dimension de l'opérateur d'index."},
    {"Missing \"]\".", "\"]\" manquant."},
    {"Missing \"}\".", "\"}\" manquant."},
    {"Can't evaluate function/operator \"$IDENT$\": $HINT$",
     "Impossible d'évaluer la fonction ou l'opérateur \"$IDENT$\": $HINT$"},
    {"Possible arithmetic overflow occurred in function/operator \"$IDENT$\".",
     "Débordement arithmétique possible dans la fonction ou l'opérateur \"$IDENT$\"."},
    {"Matrix dimension error.", "Erreur de dimension de la matrice."},
    {"Unknown escape sequence.", "Séquence d'échappement inconnue."},
    {"Variable \"$IDENT$\" is already defined.", "Variable \"$IDENT$\" déjà definie."},
    {"Constant \"$IDENT$\" is already defined.", "Constante \"$IDENT$\" déjà definie."},
    {"Function/operator \"$IDENT$\" is already defined.", "Fonction ou operateur \"$IDENT$\" déjà definie."},
    {"Internal error.", "Erreur interne."},
}};
// Used for a code below 0 or past the end of the table.
constexpr tParserMessage kUnknownParserError = {"Unknown error.", "Erreur inconnue."};

// The low ten bits of a Windows language id hold the primary language, so French of France
// (0x040C) and of Canada (0x0C0C) both give 12.
bool IsFrenchInterface()
{
    return (AppCore().m_Language.GetInterfaceLanguage() & 0x3ff) == kFrenchPrimaryLanguage;
}

// Characters of the text in its first bytes of UTF-8.
int CharPosition(const std::string& utf8, int bytePos)
{
    // A negative position means there is none; TranslateParserError then leaves out the excerpt.
    if (bytePos < 0)
        return -1;
    // A position past the end counts as the end of the text.
    const size_t end = std::min(utf8.size(), static_cast<size_t>(bytePos));
    int chars = 0;
    for (size_t i = 0; i < end; ++i)
    {
        // Bytes of the form 10xxxxxx continue a character and are not counted. In "é+1" the first
        // character takes two bytes, so byte position 3 is character position 2.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80)
            ++chars;
    }
    return chars;
}

// A zero type gives an empty text rather than a string holding a null character.
wxString TypeText(char type)
{
    return type ? wxString(type) : wxString();
}

// Passes the value through single precision: 0.1 comes back as about 0.1000000015, which is not
// equal to the double 0.1. Evaluate does this to the measures of a test but not to numeric user
// fields.
double Narrow(double value)
{
    return static_cast<float>(value);
}

// Fields whose content refers to a choice; their text has to be looked up through the field list
// and the zone names.
bool IsListField(int type)
{
    return type == kFieldChoice || type == kFieldZoneChoice;
}

} // namespace

CMathExpression::CMathExpression() = default;

// Destroying the owned parser needs its full type, which is included here.
CMathExpression::~CMathExpression()
{
    Clear();
}

// The parser and the variables go together, because the stored indexes mean nothing to another
// parser. The source text, the working text and the loaded error pattern are kept.
void CMathExpression::Clear()
{
    m_pParser.reset();
    m_Variables.clear();
    m_nError = 0;
    m_strError.clear();
}

// Puts one parser variable in place of a tag throughout the working text and records how to fill
// it later. On failure the error is set, the variable is not recorded and the caller must stop
// compiling.
bool CMathExpression::DefineTagVariable(const wxString& tag, bool isString, int tagId, int& counter, int unit)
{
    // The counter makes the name unique, and the padding can't undo that since it adds letters
    // after the digits. With counter 0, a tag of 8 characters becomes "v0aaaaaa".
    wxString name = wxString::Format("v%d", counter);
    // As long as the tag, so that the parser's positions are those of the formula.
    while (name.length() < tag.length())
        name += 'a';
    // Replaces each occurrence, so a tag used twice still needs one variable and one value.
    m_strWorking.Replace(tag, name);
    ++counter;

    tMathVar var;
    var.m_TagId = tagId;
    var.m_Unit = unit;
    var.m_bString = isString;
    var.m_Tag = tag;
    var.m_Name = name;
    tParserFailure failure;
    const std::string utf8 = name.utf8_string();
    // The parser fills in m_Index, through which Evaluate later sets the value. The kind chosen
    // here must match the setter used there, hence m_bString in the record.
    const bool defined = isString ? m_pParser->DefineString(utf8, var.m_Index, failure)
                                  : m_pParser->DefineNumber(utf8, var.m_Index, failure);
    if (!defined)
    {
        TranslateParserError(failure);
        return false;
    }
    m_Variables.push_back(var);
    return true;
}

// Returns false without an error for an empty formula, and with one when the formula is too long
// or the parser refuses it. tagForm selects which spelling of the tags is searched for: the one
// built from ids or the one built from displayed names. Without a field list, the fields of the
// experiment are used.
bool CMathExpression::Compile(const wxString& formula, bool tagForm, const CInfosTestContext& experiment,
                              const CFieldArray* fields)
{
    wxString text = formula;
    text.Trim(true).Trim(false);
    Clear();
    // The trimmed text is kept untouched for error excerpts, while the working copy is rewritten
    // for the parser. The two keep the same character positions as long as no tag is shorter than
    // its variable name.
    m_strSource = text;
    m_strWorking = text;
    if (text.empty())
        return false;
    // Checked before a parser exists, so Evaluate returns false at once after this error.
    if (text.length() > kMaxFormulaLength)
    {
        SetError(FormatLang(kTextFormulaTooLong, static_cast<int>(kMaxFormulaLength)));
        return false;
    }
    m_pParser = std::make_unique<CFormulaParser>();

    // One space per line-break character, so that positions stay those of the formula.
    for (wxString::iterator it = m_strWorking.begin(); it != m_strWorking.end(); ++it)
    {
        if (*it == '\n' || *it == '\r')
            *it = ' ';
    }

    int counter = 0;
    for (int id : kFormulaVariables)
    {
        // The measures with units must have ids that form one unbroken range. Each unit used in
        // the formula gets a variable of its own, so a distance written in two units becomes two
        // variables with different divisors.
        if (id >= kTagDistance && id <= kTagMaxAccel)
        {
            for (int unit = 0; unit <= 2; ++unit)
            {
                const wxString tag = tagForm ? FormatUnitVariableTag(unit, id)
                                             : FormatDisplayTag(FormatVariableWithUnit(id, unit));
                // Only tags found in the formula are defined, which leaves Evaluate with just the
                // values it needs.
                if (m_strWorking.Contains(tag) && !DefineTagVariable(tag, false, id, counter, unit))
                    return false;
            }
            continue;
        }
        const wxString tag = tagForm ? FormatVariableTag(id) : FormatDisplayTag(GetTagVariableName(id));
        if (m_strWorking.Contains(tag) && !DefineTagVariable(tag, id == kTagAnimal, id, counter, 0))
            return false;
    }
    // Fields come after the built-in variables. A field whose tag equals one already replaced is
    // no longer found in the text, so the earlier meaning wins; the same holds for two fields of
    // one name.
    for (const auto& field : fields ? *fields : experiment.GetFields())
    {
        const wxString tag = tagForm ? FormatFieldTag(field->m_Id) : FormatDisplayTag(field->m_Name);
        // Any field that isn't numeric, a choice included, is compared as text.
        if (m_strWorking.Contains(tag) && !DefineTagVariable(tag, field->m_Type != kFieldNumeric,
                                                             kFieldVariableBase + field->m_Id, counter, 0))
            return false;
    }

    // Outside quotes a comma is a decimal sign, so 1,5 reaches the parser as 1.5, while "a,b" in
    // quotes is kept. This has to follow the tag replacement: done earlier, it would alter a tag
    // that holds a comma, which would then not be found. It also means a comma can't separate
    // function arguments.
    bool quoted = false;
    for (wxString::iterator it = m_strWorking.begin(); it != m_strWorking.end(); ++it)
    {
        if (*it == '"')
            quoted = !quoted;
        else if (*it == ',' && !quoted)
            *it = '.';
    }

    tParserFailure failure;
    if (!m_pParser->Compile(m_strWorking.utf8_string(), failure))
    {
        TranslateParserError(failure);
        return false;
    }
    return true;
}

// True only when the formula ran and gave exactly 1 for this test. Each variable is set again on
// each call, since the parser would otherwise still hold the value of the test before. The field
// list should be the one given to Compile, as fields are looked up in it again by id.
bool CMathExpression::Evaluate(const CInfosTest& test, const CInfosTestContext& experiment,
                               const CFieldArray* fields)
{
    if (!m_pParser)
        return false;
    const CFieldArray& fieldList = fields ? *fields : experiment.GetFields();
    const bool analysed = test.GetStatus(experiment, true) == TestStatus::Analysed;
    // NaN marks a measure that a test without analysis doesn't have; 0 would pass for a real
    // result, such as an animal that never moved.
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Built once for the call and shared by all the choice fields in the loop.
    const ZoneNameLookup zoneNames = MakeZoneNameLookup(experiment);
    for (const tMathVar& var : m_Variables)
    {
        switch (var.m_TagId)
        {
        case kTagAnimal:
        {
            const CAnimal* animal = experiment.FindAnimal(test.m_IdAnimal);
            // A test whose animal isn't found compares as an empty name.
            m_pParser->SetString(var.m_Index, animal ? animal->m_Name.utf8_string() : std::string());
            continue;
        }
        case kTagDistance:
        case kTagAverageSpeed:
        case kTagMaxSpeed:
        case kTagMaxAccel:
        {
            double value = none;
            if (analysed)
            {
                value = var.m_TagId == kTagDistance       ? test.m_Distance
                        : var.m_TagId == kTagAverageSpeed ? test.m_AverageSpeed
                        : var.m_TagId == kTagMaxSpeed     ? test.m_MaxSpeed
                                                          : test.m_MaxAccel;
                // Unit 1 divides by 10 and unit 2 by 1000, while unit 0 keeps the stored value:
                // 1234.5 in unit 2 becomes 1.2345. Narrowing follows the division so that the
                // final value is the one rounded.
                value /= var.m_Unit == 1 ? 10.0 : var.m_Unit == 2 ? 1000.0 : 1.0;
                value = Narrow(value);
            }
            m_pParser->SetNumber(var.m_Index, value);
            continue;
        }
        case kTagActivity:
        case kTagInactivity:
        {
            const double ratio =
                var.m_TagId == kTagActivity ? test.GetActivityRatio() : test.GetInactivityRatio();
            // The ratio is given to the formula as a percentage, so 0.25 becomes 25.
            m_pParser->SetNumber(var.m_Index, analysed ? Narrow(ratio * 100.0) : none);
            continue;
        }
        // Whatever isn't a built-in tag was recorded as a user field and is handled after the
        // switch; the cases above skip that part with continue.
        default:
            break;
        }

        // A user field; one missing from the list reads as empty rather than as the last test's.
        const CField* field = FindFieldById(fieldList, var.m_TagId - kFieldVariableBase);
        // Null both when the field is gone and when the test has no content for it; the two cases
        // are told apart below through the field.
        const tFieldContent* content = field ? test.FindFieldContent(experiment, field->m_Id) : nullptr;
        if (var.m_bString)
        {
            // Stays empty for a missing field, for missing content, and for a field that is
            // neither text nor a choice in the list given now.
            wxString text;
            if (field && content && field->m_Type == kFieldText)
                text = content->m_Text;
            else if (field && content && IsListField(field->m_Type))
                text = content->GetText(false, false, fieldList, zoneNames);
            m_pParser->SetString(var.m_Index, text.utf8_string());
        }
        else
            m_pParser->SetNumber(var.m_Index, field ? (content ? content->m_dValue : 0.0) : none);
    }

    double value = 0;
    tParserFailure failure;
    if (!m_pParser->Evaluate(value, failure))
    {
        TranslateParserError(failure);
        return false;
    }
    // A true comparison gives 1. A formula that yields another number, such as 5, doesn't match,
    // and neither does NaN.
    return value == 1.0;
}

// m_nError is a plain flag here, not the code of the parser. The surrounding pattern is loaded at
// the first error and reused for later ones, as Clear leaves it in place.
void CMathExpression::SetError(const wxString& message)
{
    m_nError = 1;
    if (m_strErrorPattern.empty())
        m_strErrorPattern = LangString(kTextErrorPattern);
    m_strError = FormatChecked(m_strErrorPattern, BuiltinLangString(kTextErrorPattern), message);
}

// Reads m_strWorking and m_Variables, so it must run before either is cleared or changed after the
// failing parser call.
void CMathExpression::TranslateParserError(const tParserFailure& failure)
{
    const bool french = IsFrenchInterface();
    const tParserMessage& entry =
        failure.m_Code >= 0 && failure.m_Code < static_cast<int>(kParserMessages.size())
            ? kParserMessages[static_cast<size_t>(failure.m_Code)]
            : kUnknownParserError;
    wxString message = wxString::FromUTF8(french ? entry.m_French : entry.m_English);

    // The parser counts bytes of the UTF-8 text it was given, which is the working text; the user
    // needs characters, which differ as soon as an accented letter comes before the error.
    const int pos = CharPosition(m_strWorking.utf8_string(), failure.m_BytePos);
    // The parser names our variables; the user wrote the tags.
    wxString ident = wxString::FromUTF8(failure.m_Ident);
    // Turns an invented name such as "v0aaaaaa" back into the tag it replaced. An identifier that
    // matches no variable is shown as the parser gave it.
    for (const tMathVar& var : m_Variables)
    {
        if (var.m_Name == ident)
            ident = var.m_Tag;
    }
    // One French message uses this longer placeholder. It doesn't contain the shorter one, which
    // ends in a dollar sign right after the T, so each needs its own replacement.
    message.Replace("$IDENTIFIER$", ident);
    message.Replace("$IDENT$", ident);
    message.Replace("$POS$", wxString::Format("%d", pos));
    message.Replace("$TYPE1$", TypeText(failure.m_Type1));
    message.Replace("$TYPE2$", TypeText(failure.m_Type2));
    message.Replace("$ARG$", wxString::Format("%d", failure.m_Arg));
    // Filled in last, so that text inside the hint isn't taken for another placeholder.
    message.Replace("$HINT$", wxString::FromUTF8(failure.m_Hint));
    SetError(message);
    // Shows the formula up to the error with a caret after it: for "1 + * 2" and position 4 the
    // excerpt is "1 + ^". A position equal to the length is allowed and puts the caret behind the
    // whole formula.
    if (pos >= 0 && static_cast<size_t>(pos) <= m_strSource.length())
        m_strError += "\n\n" + m_strSource.Left(static_cast<size_t>(pos)) + "^";
}

// Builds the tree as a flat list in which a parent comes before its children. The data number
// tells GetTreeInsertText what an item inserts: 1 its whole text, 2 the part in parentheses, 0
// nothing, as for group headings.
void CMathExpression::FillVariableTree(std::vector<tFormulaTreeItem>& items, bool withVariables,
                                       bool withOperators, int idProtocol, const CExperiment& experiment,
                                       const CFieldArray* fields) const
{
    items.clear();
    // Returns the index of the new item for use as a parent. Indexes stay valid while the vector
    // grows, where pointers to items would not; -1 means top level.
    auto add = [&items](const wxString& text, int data, int parent, bool expanded = false)
    {
        items.push_back({text, data, parent, expanded});
        return static_cast<int>(items.size()) - 1;
    };
    const CAppSettings& settings = AppCore().m_Settings;
    if (withVariables)
    {
        for (int id : kFormulaVariables)
        {
            // The variables with units are inserted in the unit values are shown in, since
            // only the forms with a unit compile.
            wxString name = GetTagVariableName(id);
            if (id == kTagDistance)
                name = FormatVariableWithUnit(id, settings.GetDistUnit(true));
            else if (id == kTagAverageSpeed || id == kTagMaxSpeed)
                name = FormatVariableWithUnit(id, settings.GetSpeedUnit());
            else if (id == kTagMaxAccel)
                name = FormatVariableWithUnit(id, settings.GetAccelUnit());
            const int item = add(FormatDisplayTag(name), 1, -1, id == kTagAnimal);
            if (id == kTagAnimal)
                for (const auto& animal : experiment.Animals())
                    add("\"" + animal->m_Name + "\"", 1, item);
        }
        const ZoneNameLookup zoneNames = MakeZoneNameLookup(experiment);
        const int group = add(LangString(kTextUserFields), 0, -1);
        for (const auto& field : fields ? *fields : experiment.Fields())
        {
            // Leaves out fields tied to another protocol. With protocol 3 asked for, a field of
            // protocol 5 is skipped, while one with a negative protocol id is kept. Animal fields
            // are kept whatever their protocol, and a negative idProtocol turns the filter off.
            if (field->m_Category != kFieldOfAnimals && idProtocol >= 0 && field->m_IdProtocol >= 0 &&
                field->m_IdProtocol != idProtocol)
                continue;
            const bool list = IsListField(field->m_Type);
            const int item = add(FormatDisplayTag(field->m_Name), 1, group, list);
            if (list)
                for (const auto& choice : field->m_Choices)
                    add("\"" + choice->GetText(false, zoneNames) + "\"", 1, item);
        }
    }
    if (withOperators)
    {
        // The heading is needed only to set the operators apart from the variables; alone, they go
        // to the top level.
        const int group = withVariables ? add(LangString(kTextLogicalOperators), 0, -1) : -1;
        // The parentheses are inserted whole. With data 2 they would insert nothing, as neither
        // text holds a complete pair.
        add("(", 1, group);
        add(")", 1, group);
        for (int id = kTextFirstOperator; id <= kTextLastOperator; ++id)
            add(LangString(id), 2, group);
    }
}

wxString GetTreeInsertText(const tFormulaTreeItem& item)
{
    if (item.m_Data == 1)
        return item.m_Text;
    if (item.m_Data == 2)
    {
        // Searches from the end, so parentheses earlier in a label do no harm: a label like "x (y)
        // (&&)" would give "&&". A label without a closed pair falls through to the empty text.
        const size_t open = item.m_Text.rfind('(');
        const size_t close = item.m_Text.rfind(')');
        if (open != wxString::npos && close != wxString::npos && close > open)
            return item.m_Text.substr(open + 1, close - open - 1);
    }
    return wxString();
}
