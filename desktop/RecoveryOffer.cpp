#include "desktop/RecoveryOffer.h"

#include "base/UiServices.h"
#include "desktop/RecoveryFile.h"
#include "lang/Language.h"

#include <QLocale>

QString RecoveryQuestion(const RecoverySummary& summary)
{
    const QString kit = summary.kit.isEmpty() ? Translate(QStringLiteral("未填写")) : summary.kit;
    const QString savedAt = QLocale::c().toString(summary.savedAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return Translate(QStringLiteral("发现上次未保存的实验数据（试剂盒：%1，保存于 %2）。\n是否恢复？"))
        .arg(kit, savedAt);
}

bool OfferRecovery(const RecoveryFile& file, ExperimentRecord& record, UiServices& services,
                   const std::function<ReaderSettings*()>& readerSettings)
{
    if (!file.Exists())
        return false;
    const std::optional<RecoverySummary> summary = file.Summary();
    if (!summary || !services.AskYesNo(RecoveryQuestion(*summary))) {
        file.Remove();
        return false;
    }
    if (!file.Restore(record, services, readerSettings ? readerSettings() : nullptr)) {
        file.Remove();
        return false;
    }
    return true;
}
