/*
 * Builds the help dialog. It has a blue heading bar with a centred white bold label, a read-only
 * wrapping text area that takes the spare height, and a fixed strip holding the Close button.
 * RetranslateUi fills the caption, heading, button and guide text. The constructor calls it once,
 * and changeEvent calls it again on each language change.
 */
#include "app/HelpWindow.h"

#include "lang/Language.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setModal(true);
    // Removes the title bar's context-help button that dialogs otherwise get.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(700, 500);

    auto* headingBar = new QWidget(this);
    headingBar->setObjectName(QStringLiteral("headingBar"));
    headingBar->setFixedHeight(40);
    headingBar->setAutoFillBackground(true);
    QPalette headingPalette = headingBar->palette();
    headingPalette.setColor(QPalette::Window, QColor(31, 87, 156));
    headingBar->setPalette(headingPalette);
    heading = new QLabel(headingBar);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setAlignment(Qt::AlignCenter);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(16);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    QPalette labelPalette = heading->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::white);
    heading->setPalette(labelPalette);
    auto* headingLayout = new QVBoxLayout(headingBar);
    headingLayout->setContentsMargins(0, 0, 0, 0);
    headingLayout->addWidget(heading);

    guideText = new QPlainTextEdit(this);
    guideText->setObjectName(QStringLiteral("guideText"));
    guideText->setReadOnly(true);
    guideText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    guideText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    guideText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("buttonBar"));
    buttons->setFixedHeight(50);
    closeButton = new QPushButton(buttons);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    // The button bar has no layout, so the button keeps this fixed place, spanning x 300 to 400.
    // That is centred only at the design width of 700.
    closeButton->setGeometry(300, 10, 100, 30);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(headingBar);
    // Stretch 1 gives the guide every pixel the fixed 40-high heading and 50-high button bar
    // leave, e.g. 410 of the initial 500.
    layout->addWidget(guideText, 1);
    layout->addWidget(buttons);

    // Must come after heading, guideText and closeButton exist, since it dereferences all three.
    RetranslateUi();
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
    QDialog::changeEvent(event);
}

void HelpWindow::RetranslateUi()
{
    const QString title = Translate(u"使用帮助");
    setWindowTitle(title);
    heading->setText(title);
    closeButton->setText(Translate(u"关闭"));
    // The guide is chosen whole by language rather than passed through the dictionary.
    guideText->setPlainText(IsEnglish() ? EnglishUserGuide() : ChineseUserGuide());
}
