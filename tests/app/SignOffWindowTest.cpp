// Review and sign-off as the windows show it: the report preview's button signs, the report's footer and the
// editor's banner follow, the editor turns read-only, and "Amend" opens it again.
#include "SpExample.h"

#include "app/MainWindow.h"
#include "base/Clock.h"
#include "experiment/AbsorbanceGridView.h"
#include "experiment/CalculateButton.h"
#include "experiment/ExperimentEditor.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/LayoutGridView.h"
#include "lang/Language.h"
#include "records/RecordKeeper.h"
#include "report/RenderedReport.h"
#include "report/ReportPreviewWindow.h"
#include "support/ScriptedServices.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(SignOffWindowTest, SigningFromTheReportUpdatesItsFooterAndLocksTheEditorUntilAmended)
{
    SetEnglish(true);
    Clock::SetFixed(QDateTime(QDate(2026, 3, 9), QTime(10, 20, 30)));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScriptedServices services;
    auto window = std::make_unique<MainWindow>(services);
    // The keeper stores its records in the temporary directory, so the revision that signing
    // records lands in a file that disappears with the test.
    RecordLocation records;
    records.path = dir.filePath(QStringLiteral("records.sqlite"));
    window->Session().Keeper().SetLocation(records);
    ExperimentEditor& editor = *window->Editor();
    // These four controls are read together: all disabled after signing, all enabled again after
    // "Amend".
    const auto editable = [&editor] {
        return QVector<bool>{editor.FieldEdit(ExperimentRecord::KitLotNo)->isEnabled(),
                             editor.LayoutGrid()->isEnabled(), editor.AbsorbanceGrid()->isEnabled(),
                             editor.AbsorbanceGrid()->ImportFileAction()->isEnabled()};
    };

    // Calculating the filled example is what opens the preview, unsigned and with its sign button
    // showing.
    FillSpExample(editor.Record());
    window->Session().Calculate();
    ReportPreviewWindow* preview = window->Preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Report()->signOff, "Not released");
    ASSERT_FALSE(preview->signButton->isHidden());
    EXPECT_EQ(preview->signButton->text(), "Review and sign");
    EXPECT_TRUE(editor.SignOffBanner()->isHidden());
    EXPECT_FALSE(editor.AmendButton()->isEnabled());

    // The click below takes this queued answer when the signature prompt is shown.
    services.signatureAnswers.enqueue(SignatureAnswer{false, {}});
    preview->signButton->click();
    // Lets updates posted by signing reach the preview and the editor before they are checked.
    QCoreApplication::processEvents();

    // On failure, the scripted messages say why the session did not become read-only.
    ASSERT_TRUE(window->Session().IsReadOnly()) << services.messages.join('\n').toStdString();
    // The footer and banner are compared by prefix with the line built from the stored signature,
    // since more text may follow it.
    const QString line = SignatureLine(*window->Session().SignOff()->signature);
    EXPECT_TRUE(preview->Report()->signOff.startsWith(line)) << preview->Report()->signOff.toStdString();
    EXPECT_EQ(preview->Report()->fingerprint, window->Session().SignOff()->signature->Fingerprint());
    EXPECT_FALSE(editor.SignOffBanner()->isHidden());
    EXPECT_TRUE(editor.SignOffBanner()->text().startsWith(line));
    EXPECT_EQ(editable(), QVector<bool>(4, false));
    // Only editing is locked; the report can still be made again.
    EXPECT_TRUE(editor.CalculateControl()->isEnabled()) << "its report can be made again";
    EXPECT_TRUE(editor.AmendButton()->isEnabled());
    // The brand is read before switching language so that the switch can be shown to leave a
    // signed record's text unchanged.
    const QString brand = editor.Record().Text(ExperimentRecord::KitBrand);
    SwitchLanguage(false);
    EXPECT_TRUE(editor.SignOffBanner()->text().endsWith(QStringLiteral("已签名的实验只读；修改请点“修改”并说明原因。")))
        << "the banner follows the language";
    EXPECT_EQ(editor.Record().Text(ExperimentRecord::KitBrand), brand) << "a signed experiment never changes";
    SwitchLanguage(true);
    EXPECT_TRUE(window->Session().ReportSignOffNow().signature.startsWith(line));
    // Earlier messages are dropped so that only those from the second click are searched.
    services.TakeMessages();
    services.signatureAnswers.enqueue(SignatureAnswer{true, {}});
    preview->signButton->click();
    EXPECT_FALSE(services.messages.join('\n').contains("calculate or save")) << "a signed experiment is not sent there";

    // The Amend prompt takes this reason, and it then shows up in the banner.
    services.textAnswers.enqueue(QStringLiteral("wrong kit lot"));
    editor.AmendButton()->click();
    EXPECT_EQ(editable(), QVector<bool>(4, true));
    EXPECT_TRUE(editor.SignOffBanner()->text().contains("wrong kit lot"));
    EXPECT_FALSE(editor.AmendButton()->isEnabled());
    // Changed but not yet recorded: a report of it does not carry the signature of the revision it differs from.
    const int revision = window->Session().SignOff()->revision;
    editor.Record().SetText(ExperimentRecord::KitLotNo, QStringLiteral("L-2"));
    EXPECT_EQ(window->Session().ReportSignOffNow().signature,
              QStringLiteral("Not released — differs from revision %1").arg(revision));
    // With no signature to match, the report carries no fingerprint.
    EXPECT_TRUE(window->Session().ReportSignOffNow().fingerprint.isEmpty());
    EXPECT_TRUE(preview->IsPrevious()) << "the report on screen no longer shows the experiment";

    // The window is destroyed while the temporary directory still exists and before the clock is
    // released.
    window.reset();
    Clock::SetFixed(QDateTime());
}

// The report on show is drawn again in the new language, so that the preview, Ctrl+P and Ctrl+E speak it.
TEST(SignOffWindowTest, TheReportOnShowFollowsALanguageSwitch)
{
    // Starting from English, the first toggle switches to Chinese and the second switches back.
    SetEnglish(true);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScriptedServices services;
    auto window = std::make_unique<MainWindow>(services);
    RecordLocation records;
    records.path = dir.filePath(QStringLiteral("records.sqlite"));
    window->Session().Keeper().SetLocation(records);
    FillSpExample(window->Editor()->Record());
    window->Editor()->Record().SetText(ExperimentRecord::KitBrand, QStringLiteral("Lab's own"));
    window->Session().Calculate();
    ReportPreviewWindow* preview = window->Preview();
    ASSERT_NE(preview, nullptr);
    // The unsigned footer is the text that should change with the language.
    ASSERT_EQ(preview->Report()->signOff, "Not released");
    window->ToggleLanguage();
    // Redrawing the report in the new language changes the footer to its Chinese wording.
    EXPECT_EQ(preview->Report()->signOff, QString::fromUtf16(u"未签发"));
    window->ToggleLanguage();
    EXPECT_EQ(preview->Report()->signOff, "Not released");
    window.reset();
}

} // namespace
