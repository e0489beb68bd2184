#pragma once

#include "base/QuietUiServices.h"
#include "calc/ResultCalculation.h"
#include "experiment/ExperimentRecord.h"

#include <QStringList>

#include <memory>

// Services for a terminal: messages are collected into `messages` (or, while `toStderr` is set, written to the
// error stream and, apart from the success message, kept in `loadWarnings`); questions answer No and dialogs are
// cancelled, since nobody is there to answer.
class CliServices final : public QuietUiServices
{
public:
    void ShowMessage(const QString& text) override;
    // The tool has no status bar: its notes go where its messages go.
    void ShowStatus(const QString& text) override { ShowMessage(text); }

    bool toStderr = false;
    QStringList messages;
    QStringList loadWarnings;
};

// One loaded and calculated experiment.
struct CliRun
{
    CliServices services;
    std::unique_ptr<ExperimentRecord> record;
    CalculationResult result;
};

// Exit statuses shared by the commands.
enum CliStatus { CliCompleted = 0, CliStopped = 1, CliBadUsage = 2 };

// Takes "--lang en|zh" out of args and sets the language (English when absent). False, with `error` set, for a bad
// or missing value.
bool TakeLanguageOption(QStringList& args, QString& error);

// Takes a flag (e.g. "--json") out of args; true when it was there.
bool TakeFlag(QStringList& args, const QString& flag);

// Takes "NAME VALUE" out of args; false with `error` set when the value is missing.
bool TakeValueOption(QStringList& args, const QString& name, QString& value, QString& error);

// Absorbances from a reader's export file, written over the experiment's before calculating.
struct CliPlateOption
{
    QString file;  // --od PLATE_FILE; empty: the experiment's own absorbances
    QString block; // --block N, N-M (1-based; block N minus block M) or words of a block's name; empty: the file's
                   // only block
    QString sheet; // --sheet NAME of a workbook; empty: the first sheet
};

// Takes "--od FILE", "--block N|N-M" and "--sheet NAME" out of args; false with `error` set for a missing value or a
// block or sheet without a file.
bool TakePlateOptions(QStringList& args, CliPlateOption& plate, QString& error);

// Loads the file's first experiment as the program's Open Data does (its messages go to stderr), writes the plate
// file's absorbances when one is given (what the user must know about the plate file is said on stderr) and
// calculates; the load's warnings, the plate file's and then the calculation's messages stay in
// run.services.messages. Returns CliCompleted, CliStopped (the calculation ended with a message, left a sample
// unjudged, or did not start because the layout uses wells the plate file lacks or has no reading for) or
// CliBadUsage (a file could not be read, holds no experiment or no plate, or the block choice does not fit the plate
// file; said on stderr).
int LoadAndCalculate(const QString& fileName, CliRun& run, const CliPlateOption& plate = {});
