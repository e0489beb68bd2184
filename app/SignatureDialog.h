#pragma once

#include "base/UiServices.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;

// Asks who signs what: shows the experiment and the signer, offers "已审核" / "已签发" and, where the database server
// checks it, a password field that never shows what is typed. The answer's password is handed over once and the
// field is cleared with the dialog.
class SignatureDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(SignatureDialog)

public:
    explicit SignatureDialog(const SignatureQuestion& question, QWidget* parent = nullptr);
    ~SignatureDialog() override;

    SignatureAnswer TakeAnswer();

private:
    QRadioButton* m_reviewed = nullptr;
    QRadioButton* m_released = nullptr;
    QLineEdit* m_password = nullptr;
};
