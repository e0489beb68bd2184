/*
 * Holds the table of supported readers with their serial settings written as texts, and turns
 * those texts into LineSettings. LineSettingsOf looks up a model by index and passes each text
 * through the matching TextTo function.
 */
#include "reader/ReaderModels.h"

const QVector<ReaderModel>& ReaderModels()
{
    // Each entry's parity text means none, which TextToParity returns through its fallback; the
    // baud, data bit and stop bit texts are all numeric.
    static const QVector<ReaderModel> models = {
        {QStringLiteral("普朗 9602/9602G/9602A"), QStringLiteral("2400"), QStringLiteral("8"), QStringLiteral("无"),
         QStringLiteral("1"), 128},
        {QStringLiteral("普朗 DNM-9606"), QStringLiteral("2400"), QStringLiteral("8"), QStringLiteral("无"),
         QStringLiteral("1"), 256},
        {QStringLiteral("Thermo Multiskan MK3"), QStringLiteral("9600"), QStringLiteral("8"), QStringLiteral("无"),
         QStringLiteral("1"), 128},
        {QStringLiteral("科华 ST360"), QStringLiteral("4800"), QStringLiteral("8"), QStringLiteral("无"),
         QStringLiteral("1"), 128},
        {QStringLiteral("Bio-Tek ELx800"), QStringLiteral("9600"), QStringLiteral("8"), QStringLiteral("无"),
         QStringLiteral("2"), 128},
    };
    return models;
}

int TextToByteSize(const QString& text)
{
    if (text == QLatin1String("6"))
        return 6;
    if (text == QLatin1String("7"))
        return 7;
    if (text == QLatin1String("8"))
        return 8;
    // Both "5" and any unrecognised text land here.
    return 5;
}

ReaderParity TextToParity(const QString& text)
{
    if (text == QStringLiteral("奇"))
        return ReaderParity::Odd;
    if (text == QStringLiteral("偶"))
        return ReaderParity::Even;
    if (text == QLatin1String("1"))
        return ReaderParity::Mark;
    if (text == QLatin1String("0"))
        return ReaderParity::Space;
    return ReaderParity::None;
}

ReaderStopBits TextToStopBits(const QString& text)
{
    if (text == QLatin1String("1.5"))
        return ReaderStopBits::OneAndHalf;
    if (text == QLatin1String("2"))
        return ReaderStopBits::Two;
    return ReaderStopBits::One;
}

LineSettings LineSettingsOf(int modelIndex)
{
    // The index must be in range; it is not checked here.
    const ReaderModel& model = ReaderModels().at(modelIndex);
    LineSettings settings;
    // toInt gives 0 for a text that is not a number.
    settings.baudRate = model.baudRate.toInt();
    settings.dataBits = TextToByteSize(model.dataBits);
    settings.parity = TextToParity(model.parity);
    settings.stopBits = TextToStopBits(model.stopBits);
    return settings;
}
