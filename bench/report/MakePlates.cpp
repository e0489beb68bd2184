// Writes full-plate experiment files for the report benchmarks: 96 wells, 93 samples with Chinese remarks, three
// report pages each. Kit names repeat every ten files, so some export names collide as they do in a lab's folder.
//   bench_make_plates DIR COUNT
#include "base/QuietUiServices.h"
#include "files/ExperimentFile.h"
#include "tests/files/FullExperiment.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool ok = false;
    const int count = args.value(2).toInt(&ok);
    if (args.size() != 3 || !ok || count < 1) {
        std::fprintf(stderr, "usage: bench_make_plates DIR COUNT\n");
        return 2;
    }
    const QDir dir(args[1]);
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(args[1]));
        return 1;
    }
    QuietUiServices services;
    for (int i = 0; i < count; ++i) {
        ExperimentRecord record(services);
        record.ResetToNew();
        FillFullExperiment(record);
        // Controls that make the experiment valid (positive high, negative low), so every file reaches its report.
        record.SetAbsorbance(0, 0, QStringLiteral("1.5120"));
        record.SetAbsorbance(1, 0, QStringLiteral("1.6034"));
        record.SetAbsorbance(2, 0, QStringLiteral("0.0821"));
        record.SetText(ExperimentRecord::KitName, QStringLiteral("猪瘟病毒抗体检测试剂盒 %1号").arg(i % 10));
        record.SetOrderId(QStringLiteral("20261215%1").arg(i, 9, 10, QLatin1Char('0')));
        const QString path = dir.filePath(QStringLiteral("plate%1.ezz").arg(i, 4, 10, QLatin1Char('0')));
        if (!SaveToFile(record, path, services)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
