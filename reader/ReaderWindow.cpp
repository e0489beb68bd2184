#include "reader/ReaderWindow.h"

#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "reader/ReaderModels.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPortInfo>

ReaderWindow* frmMeibiaoyi = nullptr;

namespace {

ReaderPortList SystemPortList()
{
    QVector<ReaderPortList::SystemPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.append({info.portName(), info.systemLocation()});
    return ReaderPortList(ports);
}

} // namespace

ReaderWindow::ReaderWindow(UiServices& services, QWidget* parent)
    : QDialog(parent), m_session(m_port, m_silence, m_pause, services), m_ports(SystemPortList())
{
    setObjectName(QStringLiteral("frmMeibiaoyi"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(370, 112);

    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(12, 16, 56, 20);
    cbMeiBiaoYi = new QComboBox(this);
    cbMeiBiaoYi->setObjectName(QStringLiteral("cbMeiBiaoYi"));
    cbMeiBiaoYi->setGeometry(70, 14, 170, 24);
    for (const ReaderModel& model : ReaderModels())
        cbMeiBiaoYi->addItem(model.name);
    cbMeiBiaoYi->setCurrentIndex(-1);

    Label18 = new QLabel(this);
    Label18->setObjectName(QStringLiteral("Label18"));
    Label18->setGeometry(12, 52, 56, 20);
    cbDuanKou = new QComboBox(this);
    cbDuanKou->setObjectName(QStringLiteral("cbDuanKou"));
    cbDuanKou->setGeometry(70, 50, 170, 24);
    cbDuanKou->addItems(m_ports.Names());
    cbDuanKou->setCurrentIndex(-1);

    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(250, 13, 108, 26);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(250, 49, 52, 26);
    Button3 = new QPushButton(this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(306, 49, 52, 26);
    for (QPushButton* button : {Button1, Button2, Button3})
        button->setAutoDefault(false);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(0, 94, 370, 18);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);

    connect(cbMeiBiaoYi, &QComboBox::currentIndexChanged, this, [this](int index) { m_session.SetModelIdx(index); });
    connect(cbDuanKou, &QComboBox::currentIndexChanged, this, &ReaderWindow::PortPicked);
    connect(Button2, &QPushButton::clicked, this, &ReaderWindow::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &ReaderWindow::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &ReaderWindow::Button3Click);
    connect(&m_session, &ReaderSession::stateChanged, this, &ReaderWindow::ShowState);
    connect(&m_session, &ReaderSession::finished, this, &QDialog::close);

    frmMeibiaoyi = this;
    ShowState();
    ApplyLanguage();
}

ReaderWindow::~ReaderWindow()
{
    if (frmMeibiaoyi == this)
        frmMeibiaoyi = nullptr;
}

void ReaderWindow::ApplyLanguage()
{
    const QString caption = Translate(QStringLiteral("酶标仪读数"));
    setWindowTitle(caption);
    setStatusTip(caption);
    Label5->setText(IsEnglish() ? QStringLiteral("Model: ") : QStringLiteral("型号："));
    Label18->setText(IsEnglish() ? QStringLiteral("Port: ") : QStringLiteral("端口："));
    Button3->setText(Translate(QStringLiteral("读数")));
    ShowState();
}

void ReaderWindow::ShowState()
{
    Button2->setText(Translate(m_session.ConnectTag() == 1 ? QStringLiteral("断开") : QStringLiteral("连接")));
    Button1->setText(Translate(m_session.TrayTag() == 1 ? QStringLiteral("出仓") : QStringLiteral("进仓")));
    Button2->setEnabled(m_session.ConnectEnabled());
    Button1->setEnabled(m_session.TrayEnabled());
    Button3->setEnabled(m_session.ReadEnabled());
    ProgressBar1->setValue(m_session.Progress());
}

void ReaderWindow::SetRecord(ExperimentRecord* record)
{
    m_session.SetRecord(record);
}

void ReaderWindow::UseDevice(const QString& device)
{
    const QSignalBlocker blocker(cbDuanKou);
    cbDuanKou->setCurrentIndex(-1);
    m_session.SetTarget({device, device});
}

void ReaderWindow::PortPicked(int index)
{
    m_session.SetTarget(m_ports.TargetAt(index));
}

int ReaderWindow::ReaderModelIdx() const
{
    return cbMeiBiaoYi->currentIndex();
}

int ReaderWindow::PortNoIdx() const
{
    return ReaderPortList::StoredIndex(cbDuanKou->currentIndex());
}

int ReaderWindow::ReaderModelCount() const
{
    return cbMeiBiaoYi->count();
}

int ReaderWindow::PortCount() const
{
    return cbDuanKou->count();
}

void ReaderWindow::SetReaderModelIdx(int index)
{
    cbMeiBiaoYi->setCurrentIndex(index);
}

void ReaderWindow::SetPortNoIdx(int index)
{
    cbDuanKou->setCurrentIndex(index);
}

QString ReaderWindow::PortName() const
{
    return m_ports.StoredName(cbDuanKou->currentIndex());
}

bool ReaderWindow::SetPortName(const QString& name)
{
    const int index = m_ports.IndexOfName(name);
    if (index < 0)
        return false;
    cbDuanKou->setCurrentIndex(index);
    return true;
}

void ReaderWindow::Button2Click()
{
    m_session.ToggleConnection();
}

void ReaderWindow::Button1Click()
{
    m_session.ToggleTray();
}

void ReaderWindow::Button3Click()
{
    m_session.StartReading();
}

void ReaderWindow::done(int result)
{
    m_session.Shutdown();
    QDialog::done(result);
}

void ReaderWindow::closeEvent(QCloseEvent* event)
{
    m_session.Shutdown();
    QDialog::closeEvent(event);
}

void OpenReaderWindow(ExperimentRecord& record, UiServices& services, QWidget* parent,
                      const std::function<void(QDialog&)>& showModal)
{
    ReaderWindow* window = frmMeibiaoyi ? frmMeibiaoyi : new ReaderWindow(services);
    window->SetRecord(&record);
    window->ApplyLanguage();
    if (parent) {
        const QRect area = parent->window()->frameGeometry();
        window->move(area.center() - window->rect().center());
    }
    if (showModal)
        showModal(*window);
    else
        window->exec();
}

void FreeReaderWindow()
{
    delete frmMeibiaoyi;
}

ReaderSettings* ReaderSettingsForLoading(UiServices& services)
{
    return frmMeibiaoyi ? frmMeibiaoyi : new ReaderWindow(services);
}

const ReaderSettings* ExistingReaderSettings()
{
    return frmMeibiaoyi;
}
