// Arbitrary bytes as an INI document and as an experiment file: parsing, reading every key the program reads,
// rewriting, and loading into a record must never crash or hang.
#include "files/ExperimentFile.h"
#include "files/IniFile.h"
#include "files/TemplateFile.h"
#include "lang/Language.h"

#include "base/QuietUiServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* g_dir = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    BuildDictionary();
    g_dir = new QTemporaryDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    IniFile ini;
    if (ini.Parse(bytes)) {
        const QStringList sections = ini.SectionNames();
        for (const QString& section : sections.mid(0, 4)) {
            ini.ReadString(section, QStringLiteral("SampleSettings"));
            ini.ReadInteger(section, QStringLiteral("JudgmentMethodIdx"), -1);
        }
        // What is written must read back: the value itself, with line breaks as blanks.
        const QString value = QString::fromUtf8(bytes.left(64));
        ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Value"), value);
        IniFile back;
        if (!back.Parse(ini.Serialize()))
            std::abort();
        QString expected = value;
        expected.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
        expected.remove(QChar(u'\0'));
        if (back.ReadString(QStringLiteral("Fuzz"), QStringLiteral("Value")) != expected)
            std::abort();
    }

    const QString path = g_dir->filePath(QStringLiteral("input.ezz"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(bytes);
    }
    QuietUiServices services;
    ExperimentRecord record(services);
    LoadFromIni(record, path, services);
    // The reader keys are written back as they were read.
    IniFile rewritten;
    WriteExperimentSection(rewritten, QStringLiteral("Fuzz"), record);
    ExperimentRecord again(services);
    LoadExperimentSection(again, rewritten, QStringLiteral("Fuzz"));
    if (again.Reader().modelIndex != record.Reader().modelIndex ||
        again.Reader().portIndex != record.Reader().portIndex ||
        again.Reader().portNameKey != record.Reader().portNameKey)
        std::abort();
    ImportTemplate(record, path, services);
    if (record.SampleRowCount() > ExperimentRecord::kWells)
        std::abort();
    return 0;
}
