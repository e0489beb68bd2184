/*
 * Maps curve models and weightings to the keys the files store and back, through two fixed tables
 * searched in order. Writing falls back to the first entry for an unlisted value, while reading
 * gives nothing for an unknown key, so a listed value survives a round trip.
 */
#include "experiment/CurveModel.h"

namespace {

struct ModelEntry
{
    CurveModel model;
    const char* key;
    const char* name;
};

const ModelEntry kModels[] = {
    {CurveModel::FourParameter, "4PL", "4PL"}, {CurveModel::FiveParameter, "5PL", "5PL"},
    {CurveModel::Linear, "linear", "Linear"},  {CurveModel::SemiLog, "semilog", "Semi-log"},
    {CurveModel::LogLog, "loglog", "Log-log"}, {CurveModel::PointToPoint, "p2p", "Point-to-point"},
};

const std::pair<CurveWeighting, const char*> kWeightings[] = {
    {CurveWeighting::None, "none"},
    {CurveWeighting::InverseResponse, "1/y"},
    {CurveWeighting::InverseSquared, "1/y2"},
};

const ModelEntry& EntryOf(CurveModel model)
{
    for (const ModelEntry& entry : kModels)
        if (entry.model == model)
            return entry;
    // A model missing from the table gets the 4PL entry, so key and name always return some text.
    return kModels[0];
}

} // namespace

QString CurveModelKey(CurveModel model)
{
    return QLatin1String(EntryOf(model).key);
}

std::optional<CurveModel> CurveModelFromKey(const QString& key)
{
    // Trimming plus the case-insensitive compare lets " LINEAR " read as Linear.
    const QString wanted = key.trimmed();
    for (const ModelEntry& entry : kModels)
        if (wanted.compare(QLatin1String(entry.key), Qt::CaseInsensitive) == 0)
            return entry.model;
    return std::nullopt;
}

QString CurveWeightingKey(CurveWeighting weighting)
{
    for (const auto& [value, key] : kWeightings)
        if (value == weighting)
            return QLatin1String(key);
    // Reached only for a weighting absent from the table, which then writes as "none".
    return QStringLiteral("none");
}

std::optional<CurveWeighting> CurveWeightingFromKey(const QString& key)
{
    const QString wanted = key.trimmed();
    for (const auto& [value, text] : kWeightings)
        if (wanted.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

QString CurveModelName(CurveModel model)
{
    return QLatin1String(EntryOf(model).name);
}

int MinimumLevels(CurveModel model)
{
    // 4PL and 5PL need as many levels as they have parameters; every other model needs two.
    switch (model) {
    case CurveModel::FourParameter:
        return 4;
    case CurveModel::FiveParameter:
        return 5;
    default:
        return 2;
    }
}

bool UsesLogConcentration(CurveModel model)
{
    // These three take log10 of x, so a zero or negative concentration has no place on their axis.
    return model == CurveModel::SemiLog || model == CurveModel::LogLog || model == CurveModel::PointToPoint;
}
