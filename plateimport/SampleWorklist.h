#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

class ExperimentRecord;
class UiServices;

// One sample of a worklist: what goes into its remark (the animal or tube ID), and its replicates and dilution when
// the list gives them (empty otherwise).
struct WorklistSample
{
    QString id;
    QString repeats;
    QString dilution;
};

// The sample list a laboratory receives from its information system or a spreadsheet: one sample per line, the first
// column the animal or tube ID, an optional second column the replicates and an optional third the dilution. A first
// line that names the columns is recognised and left out; empty lines are skipped.
struct SampleWorklist
{
    static constexpr int kMaxSamples = 96;

    QVector<WorklistSample> samples;
    bool skippedHeader = false;
};

// Reads a worklist from a CSV, TSV or semicolon-separated text (UTF-8, UTF-16 or GB18030) or the first sheet of an
// .xlsx workbook. Nothing, with the reason in error, for a file that holds no sample, more than a plate takes, or a
// replicates cell that is not a whole number (named by its line).
std::optional<SampleWorklist> ReadSampleWorklist(const QByteArray& bytes, QString* error);

// A worklist's dilution as a factor: "40", "1:40" and "1/40" all give "40"; nothing for one that is no number above 0.
std::optional<QString> WorklistDilutionFactor(const QString& text);

// Sets the sample count to the list's length and fills each row's remark and replicates, through the record's rules.
// Under the standard-curve method the dilutions fill their column as factors and the remark is the ID; a dilution
// that is no factor changes nothing and gives false with the reason in error. Under the other methods the remark is
// the ID with the dilution in brackets.
bool ApplySampleWorklist(ExperimentRecord& record, const SampleWorklist& list, QString* error);

// "Import sample list…": asks for the file, reads it, shows what it holds and, once the user agrees, fills the sample
// table. Messages go through the services; nothing changes on a cancel or a file that cannot be read.
void ImportSampleList(ExperimentRecord& record, UiServices& services);
