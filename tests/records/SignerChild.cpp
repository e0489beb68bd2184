// Signs every listed experiment of the database named on the command line, one after another, printing a line after
// each signature: the crash test kills it with SIGKILL in the middle of one. On PostgreSQL the role's password comes
// as the first line of standard input.
#include "StoreFixture.h"
#include "records/RecordStore.h"
#include "records/Signature.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    RecordStore store;
    const std::optional<RecordLocation> location = OpenStoreNamedBy(argc, argv, store);
    if (!location)
        return 1;
    std::string password;
    if (location->engine == RecordLocation::Engine::Postgres)
        std::getline(std::cin, password);
    const std::optional<QVector<ExperimentSummary>> listed = store.Find({});
    if (!listed)
        return 1;
    QString error;
    for (const ExperimentSummary& summary : *listed) {
        SignRequest request{summary.facts.orderId, SignatureMeaning::Reviewed, QString::fromStdString(password)};
        if (!SignExperiment(store, request, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("%s\n", qPrintable(summary.facts.orderId));
        std::fflush(stdout);
    }
    return 0;
}
