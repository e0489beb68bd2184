/*
 * Saves, checks, restores and disposes of one recovery copy of an experiment: an ini file whose
 * single section holds the experiment keys plus the order ID and the moment of writing. Summary is
 * the cheap check made before the user is asked. Restore then loads the record through
 * LoadFromIni, and Remove or KeepAside deal with the copy afterwards. Only the file name is kept,
 * so each call reads or writes the file anew.
 */
#include "desktop/RecoveryFile.h"

#include "base/Clock.h"
#include "base/FileWriting.h"
#include "base/QuietUiServices.h"
#include "experiment/ExperimentRecord.h"
#include "files/ExperimentFile.h"
#include "files/IniFile.h"
#include "lang/Language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

const QString kOrderIdKey = QStringLiteral("OrderID");
const QString kSavedAtKey = QStringLiteral("SavedAt");
// The moment is written and parsed in the C locale with this same pattern, so it reads back
// whatever the user's locale; seconds are the finest unit.
const QString kMomentFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Collects the loader's messages so that only a failure reaches the user.
class CollectingServices final : public QuietUiServices
{
public:
    // Messages are only stored here; Restore forwards them when loading fails.
    void ShowMessage(const QString& text) override { messages.append(text); }
    QStringList messages;
};

} // namespace

RecoveryFile::RecoveryFile(QString fileName) : m_fileName(std::move(fileName)) {}

const QString& RecoveryFile::SectionName()
{
    static const QString name = QStringLiteral("Recovery");
    return name;
}

bool RecoveryFile::Exists() const
{
    return QFileInfo::exists(m_fileName);
}

bool RecoveryFile::Write(const ExperimentRecord& record, QString* error) const
{
    IniFile ini;
    WriteExperimentSection(ini, SectionName(), record);
    ini.WriteString(SectionName(), kOrderIdKey, record.OrderId());
    ini.WriteString(SectionName(), kSavedAtKey, QLocale::c().toString(Clock::Now(), kMomentFormat));

    // The folder may not exist yet. error must not be null, because it is written without a check.
    if (!QDir().mkpath(QFileInfo(m_fileName).absolutePath())) {
        *error = QStringLiteral("cannot create the folder of %1").arg(m_fileName);
        return false;
    }
    return WriteWholeFile(m_fileName, ini.Serialize(), error);
}

std::optional<RecoverySummary> RecoveryFile::Summary(QString* why) const
{
    const auto refuse = [why](const QString& reason) -> std::optional<RecoverySummary> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    IniFile ini;
    QString error;
    switch (ini.Read(m_fileName, &error)) {
    case IniFile::ReadResult::Loaded:
        break;
    case IniFile::ReadResult::Missing:
        return refuse(Translate(QStringLiteral("文件不存在")));
    case IniFile::ReadResult::Failed:
        return refuse(error);
    }
    // An empty file and a file without the section get different reasons. The section name is
    // matched in any case.
    if (!ini.SectionNames().contains(SectionName(), Qt::CaseInsensitive))
        return refuse(Translate(QFileInfo(m_fileName).size() == 0 ? QStringLiteral("文件是空的")
                                                                  : QStringLiteral("文件中没有恢复数据")));
    const auto read = [&ini](const QString& key) { return ini.ReadString(SectionName(), key); };
    RecoverySummary summary;
    QStringList kit;
    // Example: product code "A1" and kit name "Test" give "A1 Test"; with only the kit name typed,
    // the kit is "Test" alone.
    for (const QString& part : {read(QStringLiteral("ProductCode")), read(QStringLiteral("KitName"))}) {
        if (!part.isEmpty())
            kit.append(part);
    }
    summary.kit = kit.join(u' ');
    summary.savedAt = QLocale::c().toDateTime(read(kSavedAtKey), kMomentFormat);
    // The moment of writing is the copy's last key: without it the copy was cut short or garbled on its way.
    if (!summary.savedAt.isValid())
        return refuse(Translate(QStringLiteral("文件不完整")));
    return summary;
}

bool RecoveryFile::Restore(ExperimentRecord& record, UiServices& services) const
{
    CollectingServices loader;
    if (!LoadFromIni(record, m_fileName, loader)) {
        for (const QString& message : std::as_const(loader.messages))
            services.ShowMessage(message);
        return false;
    }
    IniFile ini;
    // A second read fetches the OrderID that Write stored. The record gets it and is then marked
    // changed, so the restored work counts as unsaved.
    ini.Read(m_fileName, nullptr);
    record.SetOrderId(ini.ReadString(SectionName(), kOrderIdKey));
    record.MarkChanged();
    return true;
}

bool RecoveryFile::Remove() const
{
    // A failed removal still counts as success when no file remains, for example when none was
    // there.
    return QFile::remove(m_fileName) || !Exists();
}

QString RecoveryFile::KeepAside() const
{
    const QFileInfo file(m_fileName);
    // completeBaseName drops only the last suffix, so "experiment-0.ezz" becomes
    // "experiment-0.damaged-" plus the moment, then ".ezz". When that name is taken, "-2.ezz",
    // "-3.ezz" and so on are tried.
    const QString stem = file.dir().filePath(file.completeBaseName() + QStringLiteral(".damaged-") +
                                             QLocale::c().toString(Clock::Now(), QStringLiteral("yyyyMMdd-HHmmss")));
    QString aside = stem + QStringLiteral(".ezz");
    for (int number = 2; QFileInfo::exists(aside); ++number)
        aside = stem + QStringLiteral("-%1.ezz").arg(number);
    return QFile::rename(m_fileName, aside) ? aside : m_fileName;
}
