// Writes the experiment files the release records fixture is made from (see fixtures/make-release-records.sh):
// positive, negative and suspicious samples, percentage values and an invalid plate. Experiment files are read and
// written the same by every release, so these files stand for any release's.
#include "SpExample.h"

#include "files/ExperimentFile.h"
#include "support/ScriptedServices.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    ScriptedServices services;
    const auto save = [&](const QString& orderId, int day, const std::function<void(ExperimentRecord&)>& change) {
        ExperimentRecord record(services);
        FillSpExample(record, QStringLiteral("PRRS Antibody"));
        record.SetTestDate(QDateTime(QDate(2024, 5, day), QTime(9, 0)));
        record.SetOrderId(orderId);
        change(record);
        return SaveToFile(record, folder.filePath(orderId + QStringLiteral(".ezz")), services);
    };
    const bool saved = save(QStringLiteral("20240510090000001"), 10, [](ExperimentRecord&) {}) &&
                       // S1 lies between the two criteria: suspicious.
                       save(QStringLiteral("20240511090000002"), 11,
                            [](ExperimentRecord& record) {
                                record.SetText(ExperimentRecord::PositiveJudgment, QStringLiteral("SP>=0.4"));
                            }) &&
                       // The percent-inhibition method on controls swapped to suit it: values with "%".
                       save(QStringLiteral("20240512090000003"), 12,
                            [](ExperimentRecord& record) {
                                record.SetMethod(JudgmentMethod::FromIndex(1));
                                record.ApplyMethodPreset(JudgmentMethod::FromIndex(1));
                                const char* const ods[] = {"0.11", "0.09", "1.25", "1.15"};
                                for (int row = 0; row < 4; ++row)
                                    record.SetAbsorbance(row, 0, QString::fromLatin1(ods[row]));
                            }) &&
                       // A negative control above its limit: an invalid plate, control rows only.
                       save(QStringLiteral("20240513090000004"), 13,
                            [](ExperimentRecord& record) { record.SetAbsorbance(2, 0, QStringLiteral("0.95")); });
    return saved ? 0 : 1;
}
