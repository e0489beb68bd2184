/*
 * Turns one plate's standard-curve settings and standard wells into a fitted curve, giving a
 * message in the current language wherever it stops. ReadPlateCurveSetup checks the record's curve
 * settings into a PlateCurveSetup. StandardLayoutError and FitPlateCurve rely on its level count
 * and concentrations, so the setup is read first. FitPlateCurve groups the blank-corrected
 * standard responses by level, hands them to FitStandardCurve and turns each reported problem into
 * a message. CurveAcceptanceError then weighs R² against the minimum, and SampleDilution and
 * DilutionRangeError check each sample's dilution against the setup.
 */
#include "calc/PlateCurve.h"

#include "base/NumberFormat.h"
#include "calc/StandardCurveFit.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"

#include <algorithm>
#include <cmath>

namespace {

QString Tr(const char16_t* chinese)
{
    return Translate(QString::fromUtf16(chinese));
}

// Why a logistic fit was refused, with the parameter's value, and the other logistic model to try.
QString DegenerateFitMessage(const CurveFitResult::Degeneracy& degenerate, CurveModel model)
{
    // 'g' and 'c' get texts of their own; 'b' and any other character fall to the slope text.
    QString reason;
    switch (degenerate.parameter) {
    case 'g':
        reason = Tr(u"不对称参数g = %1，超出%2到%3。")
                     .arg(SignificantText(degenerate.value), PlainNumberText(degenerate.low),
                          PlainNumberText(degenerate.high));
        break;
    case 'c':
        reason = Tr(u"中点c = %1，远在标准品浓度之外（应在%2到%3之间）。")
                     .arg(QString::number(degenerate.value, 'g', 4), QString::number(degenerate.low, 'g', 4),
                          QString::number(degenerate.high, 'g', 4));
        break;
    default:
        reason = Tr(u"斜率b = %1：曲线在两个相邻标准品水平之间就从1%升（降）到99%，标准品无法支持如此陡的曲线。")
                     .arg(SignificantText(degenerate.value));
        break;
    }
    // Only a 5PL is pointed to the 4PL model; any other model is told to check the ODs.
    const QString advice =
        model == CurveModel::FiveParameter ? Tr(u"请改用4PL模型，或检查标准品的OD。") : Tr(u"请检查标准品的OD。");
    return Tr(u"%1拟合结果退化，不予采用：%2").arg(CurveModelName(model), reason) + advice;
}

} // namespace

std::optional<PlateCurveSetup> ReadPlateCurveSetup(const ExperimentRecord& record, QString& message)
{
    const CurveSettings& curve = record.Curve();
    PlateCurveSetup setup;
    setup.levels = record.StandardLevelCount();
    setup.wellsPerLevel = record.StandardWellsPerLevel();
    setup.unit = curve.Unit().trimmed();

    // Model, weighting and threshold are checked before the level count, since MinimumLevels needs
    // the model.
    if (curve.Model().IsInvalid()) {
        message = Tr(u"未知的曲线模型：“%1”").arg(curve.Model().text);
        return std::nullopt;
    }
    setup.model = curve.ModelOrDefault();
    if (curve.Weighting().IsInvalid()) {
        message = Tr(u"未知的曲线加权方式：“%1”").arg(curve.Weighting().text);
        return std::nullopt;
    }
    setup.weighting = curve.WeightingOrDefault();
    if (curve.MinimumR2().IsInvalid()) {
        message = Tr(u"R²下限须为0到1之间的数字：“%1”").arg(curve.MinimumR2().text);
        return std::nullopt;
    }
    setup.minimumR2 = curve.MinimumR2OrDefault();

    const int needed = MinimumLevels(setup.model);
    if (setup.levels < needed || setup.wellsPerLevel < 1) {
        message =
            Tr(u"%1曲线至少需要%2个标准品浓度水平，每个水平至少1个孔。").arg(CurveModelName(setup.model)).arg(needed);
        return std::nullopt;
    }

    const QString concentrationsText = curve.ConcentrationsText();
    // The list must be non-blank with exactly one entry per level: three levels with "0;1" fail
    // here before any entry is read as a number.
    if (concentrationsText.trimmed().isEmpty() || curve.Concentrations().size() != setup.levels) {
        message = Tr(u"标准品浓度须为%1个以“;”分隔的数字，现为“%2”。").arg(setup.levels).arg(concentrationsText);
        return std::nullopt;
    }
    for (const EnteredValue<double>& concentration : curve.Concentrations()) {
        if (!concentration.value) {
            message = Tr(u"标准品浓度“%1”不是数字。").arg(concentration.text.trimmed());
            return std::nullopt;
        }
        const double value = *concentration.value;
        // Strictly increasing from STD1 and none below 0: "0;1;1" fails on the second 1 and "0;-1"
        // fails on -1, while a first level of 0 is allowed.
        if (value < 0 || (!setup.concentrations.isEmpty() && value <= setup.concentrations.last())) {
            message = Tr(u"标准品浓度须从STD1起逐级递增且不小于0：%1").arg(concentrationsText);
            return std::nullopt;
        }
        setup.concentrations.append(value);
    }
    return setup;
}

QString StandardLayoutError(const ExperimentRecord& record, const PlateCurveSetup& settings)
{
    // Counts every plate well per level and reports only the first level whose count differs, e.g.
    // STD3 laid on 3 wells when 2 are expected.
    for (int level = 1; level <= settings.levels; ++level) {
        const QString code = ExperimentRecord::StandardCode(level);
        int wells = 0;
        for (int row = 0; row < ExperimentRecord::kRows; ++row)
            for (int col = 0; col < ExperimentRecord::kCols; ++col)
                wells += record.LayoutCode(row, col) == code ? 1 : 0;
        if (wells != settings.wellsPerLevel)
            return Tr(u"标准品%1布板错误：应有%2个孔，板上有%3个。").arg(code).arg(settings.wellsPerLevel).arg(wells);
    }
    return QString();
}

namespace {

// An OD so large that the fit's sums overflow: names the standard well farthest from zero.
QString UncomputableCurveMessage(const ExperimentRecord& record, const QVector<StandardLevel>& levels)
{
    QString wellName;
    // largest starts below any absolute value, so the first response found names a well; with no
    // responses at all the name stays empty.
    double largest = -1;
    for (const StandardLevel& level : levels) {
        for (int i = 0; i < level.responses.size(); ++i) {
            if (std::abs(level.responses[i]) > largest) {
                largest = std::abs(level.responses[i]);
                wellName = level.wellNames.value(i);
            }
        }
    }
    const std::optional<Well> well = Well::FromName(wellName);
    const QString text = well ? record.Absorbance(well->row, well->col) : QString();
    return Tr(u"标准曲线无法计算（R²不是有限的数字）：标准品孔%1的吸光度“%2”超出了可计算的范围。").arg(wellName, text);
}

} // namespace

std::optional<StandardCurve> FitPlateCurve(const ExperimentRecord& record, const PlateCurveSetup& settings,
                                           double blank, QString& message)
{
    QVector<StandardLevel> levels;
    // Levels STD1..n are built in order, each with its setup concentration; value() gives 0 if the
    // list is shorter than the levels.
    for (int level = 1; level <= settings.levels; ++level)
        levels.append({ExperimentRecord::StandardCode(level), settings.concentrations.value(level - 1), {}, {}});
    for (int col = 0; col < ExperimentRecord::kCols; ++col) {
        for (int row = 0; row < ExperimentRecord::kRows; ++row) {
            const QString& code = record.LayoutCode(row, col);
            if (!code.startsWith(QLatin1String("STD")))
                continue;
            const int level = ExperimentRecord::ParseInt(code.mid(3)).value_or(0);
            // The code must be exactly StandardCode of a level in 1..levels. "STD" with no number
            // parses to 0 and is skipped, as is a level above the setup's count or another
            // spelling that parses to the same number.
            if (level < 1 || level > settings.levels || code != ExperimentRecord::StandardCode(level))
                continue;
            const std::optional<double> od = record.Reading(row, col).Value();
            // A single standard without a number stops the whole fit, naming that well.
            if (!od) {
                message =
                    Tr(u"标准品孔%1的吸光度不是数字：“%2”").arg(Well{row, col}.Name(), record.Absorbance(row, col));
                return std::nullopt;
            }
            levels[level - 1].wellNames.append(Well{row, col}.Name());
            // The response is OD minus blank and may be 0 or below.
            levels[level - 1].responses.append(*od - blank);
        }
    }

    // The fit squares its residuals: an OD whose square overflows can only give a curve of infinities.
    for (const StandardLevel& level : levels) {
        for (double response : level.responses) {
            // For example, a response of 1e200 squares to 1e400, beyond double's range, so the
            // product is infinite.
            if (!std::isfinite(response * response)) {
                message = UncomputableCurveMessage(record, levels);
                return std::nullopt;
            }
        }
    }
    const StandardCurveFit fit = FitStandardCurve(levels, settings.model, settings.weighting, settings.unit);
    // Each problem the fit reports becomes its own message and no curve; only None goes on.
    switch (fit.problem) {
    case CurveFitResult::Problem::None:
        break;
    case CurveFitResult::Problem::TooFewLevels:
        message = Tr(u"%1曲线至少需要%2个可用的标准品浓度水平（对数模型不用浓度为0的水平）。")
                      .arg(CurveModelName(settings.model))
                      .arg(fit.neededLevels);
        return std::nullopt;
    case CurveFitResult::Problem::NonPositiveResponse:
        message = Tr(u"加权拟合要求标准品的OD大于0，孔%1扣除空白后不大于0。").arg(fit.wellName);
        return std::nullopt;
    case CurveFitResult::Problem::NotConverged:
        message = Tr(u"标准曲线拟合不收敛，请检查标准品的OD或换用其他模型。");
        return std::nullopt;
    case CurveFitResult::Problem::FlatCurve:
        message = Tr(u"标准曲线是平的：标准品的OD不随浓度变化。");
        return std::nullopt;
    case CurveFitResult::Problem::NotMonotonic:
        message = Tr(u"点对点曲线要求各水平的平均OD逐级上升或逐级下降。");
        return std::nullopt;
    case CurveFitResult::Problem::Degenerate:
        message = DegenerateFitMessage(fit.degenerate, settings.model);
        return std::nullopt;
    }
    // Finite responses can still give a non-finite R², which is blamed on the largest standard OD.
    if (fit.curve && !std::isfinite(fit.curve->rSquared)) {
        message = UncomputableCurveMessage(record, levels);
        return std::nullopt;
    }
    return fit.curve;
}

QString CurveAcceptanceError(const StandardCurve& curve, const PlateCurveSetup& settings)
{
    // The threshold is inclusive: an R² equal to the minimum is accepted.
    if (curve.rSquared >= settings.minimumR2)
        return QString();
    return Tr(u"标准曲线不成立：R² = %1，低于下限%2。")
        .arg(FormatFixed(curve.rSquared, 4), PlainNumberText(settings.minimumR2));
}

std::optional<double> SampleDilution(const SampleRow& sample, QString& message)
{
    // An empty text means no dilution, factor 1; a text that gave no value is reported as it was
    // entered.
    if (sample.dilution.IsEmpty())
        return 1.0;
    if (sample.dilution.value)
        return sample.dilution.value;
    message = Tr(u"样本%1的稀释倍数须为大于0的数字：“%2”").arg(sample.id, sample.dilution.text);
    return std::nullopt;
}

QString DilutionRangeError(const SampleRow& sample, double dilution, const PlateCurveSetup& settings)
{
    // highest starts at 0, the lowest concentration the setup allows. A highest standard of 1000
    // with a dilution of 1e306 gives 1e309, beyond double's range, so the sample is refused.
    double highest = 0;
    for (double concentration : settings.concentrations)
        highest = std::max(highest, concentration);
    if (std::isfinite(dilution * highest))
        return QString();
    return Tr(u"样本%1的稀释倍数“%2”过大：最高标准品浓度%3乘以它超出了可计算的范围。")
        .arg(sample.id, sample.dilution.text, PlainNumberText(highest));
}
