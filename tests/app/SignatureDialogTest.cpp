// The signature dialog: what it asks, and that the password is typed unseen and handed over once.
#include "app/SignatureDialog.h"
#include "support/FindChild.h"

#include "lang/Language.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(SignatureDialogTest, AsksForAPasswordOnlyWhereTheServerChecksIt)
{
    // Both settings run in one body; SCOPED_TRACE marks each failure with the pass it came from.
    for (const bool askPassword : {false, true}) {
        SCOPED_TRACE(askPassword);
        SignatureDialog dialog({"20240510090000001  PRRS", "zhangmin", askPassword});
        auto* password = dialog.findChild<QLineEdit*>("passwordEdit");
        // The password field is built only when the third value given to the dialog is true, so
        // findChild returns null otherwise and the password steps below are skipped.
        EXPECT_EQ(password != nullptr, askPassword);
        EXPECT_TRUE(Child<QRadioButton>(&dialog, "reviewedChoice")->isChecked()) << "reviewed unless chosen";
        // Reviewed starts checked, so switching to released before TakeAnswer shows that the
        // answer reads the choice as it stands.
        Child<QRadioButton>(&dialog, "releasedChoice")->setChecked(true);
        if (password) {
            EXPECT_EQ(password->echoMode(), QLineEdit::Password);
            QTest::keyClicks(password, "s3cret");
        }
        // TakeAnswer is called once; afterwards the field must be empty, so the password lives
        // only in the answer.
        SignatureAnswer answer = dialog.TakeAnswer();
        EXPECT_TRUE(answer.released);
        EXPECT_EQ(answer.password, askPassword ? "s3cret" : "");
        if (password) {
            EXPECT_TRUE(password->text().isEmpty()) << "the field forgets it";
        }
    }
}

// The button names the act: "Sign", not the state a signed record is in.
TEST(SignatureDialogTest, ButtonSaysWhatItDoes)
{
    for (const bool english : {true, false}) {
        SetEnglish(english);
        SignatureDialog dialog({"20240510090000001  PRRS", "zhangmin", false});
        const QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        EXPECT_EQ(ok->text(), english ? QStringLiteral("Sign") : QStringLiteral("签名确认"));
    }
    SetEnglish(true);
}

} // namespace
