#include "desktop/RecoveryFile.h"

#include "base/Clock.h"
#include "base/FileWriting.h"
#include "base/QuietUiServices.h"
#include "experiment/ExperimentRecord.h"
#include "files/ExperimentFile.h"
#include "files/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

const QString kOrderIdKey = QStringLiteral("OrderID");
const QString kSavedAtKey = QStringLiteral("SavedAt");
const QString kMomentFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Collects the loader's messages so that only a failure reaches the user.
class CollectingServices final : public QuietUiServices
{
public:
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

bool RecoveryFile::Write(const ExperimentRecord& record, const ReaderSettings* reader, QString* error) const
{
    IniFile ini;
    WriteExperimentSection(ini, SectionName(), record, reader);
    ini.WriteString(SectionName(), kOrderIdKey, record.OrderId());
    ini.WriteString(SectionName(), kSavedAtKey, QLocale::c().toString(Clock::Now(), kMomentFormat));

    if (!QDir().mkpath(QFileInfo(m_fileName).absolutePath())) {
        *error = QStringLiteral("cannot create the folder of %1").arg(m_fileName);
        return false;
    }
    return WriteWholeFile(m_fileName, ini.Serialize(), error);
}

std::optional<RecoverySummary> RecoveryFile::Summary() const
{
    IniFile ini;
    if (ini.Read(m_fileName, nullptr) != IniFile::ReadResult::Loaded)
        return std::nullopt;
    if (!ini.SectionNames().contains(SectionName(), Qt::CaseInsensitive))
        return std::nullopt;
    const auto read = [&ini](const QString& key) { return ini.ReadString(SectionName(), key); };
    RecoverySummary summary;
    QStringList kit;
    for (const QString& part : {read(QStringLiteral("ProductCode")), read(QStringLiteral("KitName"))}) {
        if (!part.isEmpty())
            kit.append(part);
    }
    summary.kit = kit.join(u' ');
    summary.savedAt = QLocale::c().toDateTime(read(kSavedAtKey), kMomentFormat);
    return summary;
}

bool RecoveryFile::Restore(ExperimentRecord& record, UiServices& services, ReaderSettings* reader) const
{
    CollectingServices loader;
    if (!LoadFromIni(record, m_fileName, loader, reader)) {
        for (const QString& message : std::as_const(loader.messages))
            services.ShowMessage(message);
        return false;
    }
    IniFile ini;
    ini.Read(m_fileName, nullptr);
    record.SetOrderId(ini.ReadString(SectionName(), kOrderIdKey));
    record.MarkChanged();
    return true;
}

bool RecoveryFile::Remove() const
{
    return QFile::remove(m_fileName) || !Exists();
}
