/*
 * Builds the signing form from a SignatureQuestion: read-only labels for the experiment and the
 * signer, two radio buttons for the meaning with reviewed preselected, and a masked password row
 * only when the question asks for one. The relabelled OK button accepts the dialog and Cancel
 * rejects it. After an accepted exec the caller reads the result through TakeAnswer, which hands
 * over the password and empties the field.
 */
#include "app/SignatureDialog.h"

#include "lang/Language.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

SignatureDialog::SignatureDialog(const SignatureQuestion& question, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SignatureDialog"));
    setWindowTitle(Translate(QStringLiteral("审核签发")));
    auto* form = new QFormLayout;
    form->addRow(Translate(QStringLiteral("实验单号")), new QLabel(question.experiment, this));
    form->addRow(Translate(QStringLiteral("签名人")), new QLabel(question.signer, this));
    m_reviewed = new QRadioButton(Translate(QStringLiteral("已审核")), this);
    m_released = new QRadioButton(Translate(QStringLiteral("已签发")), this);
    m_reviewed->setObjectName(QStringLiteral("reviewedChoice"));
    m_released->setObjectName(QStringLiteral("releasedChoice"));
    // The two buttons share a parent and so exclude each other; with reviewed preselected,
    // TakeAnswer reads released as false unless the user picks it.
    m_reviewed->setChecked(true);
    auto* meanings = new QHBoxLayout;
    meanings->addWidget(m_reviewed);
    meanings->addWidget(m_released);
    meanings->addStretch(1);
    form->addRow(Translate(QStringLiteral("签名含义")), meanings);
    // Without this row m_password stays null, which TakeAnswer and the destructor test before
    // touching it.
    if (question.askPassword) {
        m_password = new QLineEdit(this);
        m_password->setObjectName(QStringLiteral("passwordEdit"));
        m_password->setEchoMode(QLineEdit::Password);
        m_password->setToolTip(Translate(QStringLiteral("请再次输入数据库角色的密码以确认身份")));
        form->addRow(Translate(QStringLiteral("数据库密码")), m_password);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Translate(QStringLiteral("签名确认")));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

SignatureDialog::~SignatureDialog()
{
    if (m_password)
        m_password->clear();
}

SignatureAnswer SignatureDialog::TakeAnswer()
{
    SignatureAnswer answer;
    // Only m_released is read: exactly one button is checked, so false means reviewed.
    answer.released = m_released->isChecked();
    if (m_password) {
        answer.password = m_password->text();
        // Clearing right after the copy keeps the password in the widget no longer than needed; a
        // second call returns an empty password.
        m_password->clear();
    }
    return answer;
}
