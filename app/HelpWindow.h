#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The user guide: a modal window showing the whole guide of the current language as read-only, wrapping text.
// Closing only hides it; the Help command shows the same window again.
class HelpWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(HelpWindow)

public:
    explicit HelpWindow(QWidget* parent = nullptr);
    ~HelpWindow() override;

    QLabel* heading = nullptr;
    QPlainTextEdit* guideText = nullptr;
    QPushButton* closeButton = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Caption, heading and button through the dictionary; the guide in the current language.
    void RetranslateUi();
};

// The two guides, lines separated by CR LF.
QString EnglishUserGuide();
QString ChineseUserGuide();
