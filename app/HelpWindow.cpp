#include "app/HelpWindow.h"

#include "lang/Language.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

HelpWindow* frmHelp = nullptr;

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHelp"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(700, 500);

    auto* heading = new QWidget(this);
    heading->setObjectName(QStringLiteral("Panel1"));
    heading->setFixedHeight(40);
    heading->setAutoFillBackground(true);
    QPalette headingPalette = heading->palette();
    headingPalette.setColor(QPalette::Window, QColor(31, 87, 156));
    heading->setPalette(headingPalette);
    Label1 = new QLabel(heading);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont headingFont = Label1->font();
    headingFont.setPixelSize(16);
    headingFont.setBold(true);
    Label1->setFont(headingFont);
    QPalette labelPalette = Label1->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(labelPalette);
    auto* headingLayout = new QVBoxLayout(heading);
    headingLayout->setContentsMargins(0, 0, 0, 0);
    headingLayout->addWidget(Label1);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("Panel2"));
    buttons->setFixedHeight(50);
    Button1 = new QPushButton(buttons);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(300, 10, 100, 30);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(heading);
    layout->addWidget(Memo1, 1);
    layout->addWidget(buttons);

    frmHelp = this;
    ApplyLanguage();
}

HelpWindow::~HelpWindow()
{
    if (frmHelp == this)
        frmHelp = nullptr;
}

void HelpWindow::ApplyLanguage()
{
    const QString title = Translate(QStringLiteral("使用帮助"));
    setWindowTitle(title);
    Label1->setText(title);
    Button1->setText(Translate(QStringLiteral("关闭")));
    Memo1->setPlainText(IsEnglish() ? EnglishUserGuide() : ChineseUserGuide());
}
