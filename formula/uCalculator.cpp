#include "formula/uCalculator.h"

#include "app/SilentAbort.h"
#include "app/UiServices.h"

FormulaValue FormulaValue::FromNumber(double value)
{
    FormulaValue v;
    v.m_Kind = Kind::Number;
    v.m_Number = value;
    return v;
}

FormulaValue FormulaValue::FromBoolean(bool value)
{
    FormulaValue v;
    v.m_Kind = Kind::Boolean;
    v.m_Bool = value;
    return v;
}

FormulaValue FormulaValue::FromInteger(int value)
{
    FormulaValue v;
    v.m_Kind = Kind::Integer;
    v.m_Int = value;
    return v;
}

double FormulaValue::AsNumber() const
{
    return m_Kind == Kind::Number ? m_Number : m_Kind == Kind::Integer ? m_Int : 0.0;
}

QString FormulaValue::ToText() const
{
    return {};
}

QString FormulaValue::NumberText(double)
{
    return {};
}

bool FormulaValue::operator==(const FormulaValue& other) const
{
    return m_Kind == other.m_Kind && m_Bool == other.m_Bool && m_Int == other.m_Int && m_Number == other.m_Number;
}

FormulaError::FormulaError(const QString& message) : std::runtime_error(message.toStdString()), m_Message(message) {}

THqScanner::THqScanner(UiServices& services) : m_Services(services) {}

void THqScanner::SetExpression(const QString& text)
{
    FExpression = text;
    Reset();
}

TToken THqScanner::GetNextToken()
{
    return FCurrentToken;
}

void THqScanner::Reset()
{
    m_Position = 1;
}

void THqScanner::Retract()
{
    m_Position = m_PrevPosition;
}

THqExpressionParser::THqExpressionParser(UiServices& services) : m_Services(services), m_Scanner(services) {}

THqExpressionParser::~THqExpressionParser() = default;

QString THqExpressionParser::Expression() const
{
    return m_Scanner.Expression();
}

void THqExpressionParser::SetExpression(const QString& value)
{
    m_Scanner.SetExpression(value);
}

void THqExpressionParser::Compile() {}

FormulaValue THqExpressionParser::Execute()
{
    throw FormulaError(QStringLiteral("not implemented yet"));
}
