/*
 * Runs the start-up recovery. A missing copy ends it at once. A copy whose summary or restore
 * fails is moved aside with one message. Otherwise the user is asked. RecoveryQuestion builds the
 * question from the summary, and KeepDamagedCopy picks its message by whether the move worked.
 */
#include "desktop/RecoveryOffer.h"

#include "base/QuietUiServices.h"
#include "desktop/RecoveryFile.h"
#include "lang/Language.h"

#include <QDir>
#include <QLocale>

QString RecoveryQuestion(const RecoverySummary& summary)
{
    const QString kit = summary.kit.isEmpty() ? Translate(QStringLiteral("未填写")) : summary.kit;
    // Same pattern and C locale as the moment stored in the file.
    const QString savedAt = QLocale::c().toString(summary.savedAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return Translate(QStringLiteral("发现上次未保存的实验数据（试剂盒：%1，保存于 %2）。\n是否恢复？"))
        .arg(kit, savedAt);
}

namespace {

// Collects the restore's messages, to be shown as the reason in one message.
class CollectingServices final : public QuietUiServices
{
public:
    void ShowMessage(const QString& text) override { messages.append(text); }
    QStringList messages;
};

void KeepDamagedCopy(const RecoveryFile& file, UiServices& services, const QString& reason)
{
    // KeepAside returns the old name when the rename failed, which selects the message saying the
    // file is still where it was.
    const QString kept = file.KeepAside();
    const QString where = QDir::toNativeSeparators(kept);
    services.ShowMessage(
        kept == file.FileName()
            ? Translate(QStringLiteral("上次未保存的实验数据无法读取（%1）。\n该文件没有删除，仍在“%2”。"))
                  .arg(reason, where)
            : Translate(QStringLiteral("上次未保存的实验数据无法读取（%1）。\n该文件没有删除，已保留为“%2”。"))
                  .arg(reason, where));
}

} // namespace

bool OfferRecovery(const RecoveryFile& file, ExperimentRecord& record, UiServices& services)
{
    if (!file.Exists())
        return false;
    QString why;
    const std::optional<RecoverySummary> summary = file.Summary(&why);
    if (!summary) {
        KeepDamagedCopy(file, services, why);
        return false;
    }
    // No deletes the copy: Return restores it.
    if (!services.AskYesNoDefaultYes(RecoveryQuestion(*summary))) {
        file.Remove();
        return false;
    }
    // The restore's messages are gathered, then joined by spaces into the single reason shown.
    CollectingServices restoring;
    if (!file.Restore(record, restoring)) {
        KeepDamagedCopy(file, services, restoring.messages.join(QLatin1Char(' ')).trimmed());
        return false;
    }
    return true;
}
