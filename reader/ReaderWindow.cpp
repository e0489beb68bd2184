#include "reader/ReaderWindow.h"

#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "reader/ReaderModels.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPortInfo>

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
    : QDialog(parent), m_session(m_port, m_silence, m_pause, m_answer, services), m_ports(SystemPortList())
{
    setObjectName(QStringLiteral("ReaderWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(370, 112);

    modelLabel = new QLabel(this);
    modelLabel->setObjectName(QStringLiteral("modelLabel"));
    modelLabel->setGeometry(12, 16, 56, 20);
    modelList = new QComboBox(this);
    modelList->setObjectName(QStringLiteral("modelList"));
    modelList->setGeometry(70, 14, 170, 24);
    for (const ReaderModel& model : ReaderModels())
        modelList->addItem(model.name);
    modelList->setCurrentIndex(-1);

    portLabel = new QLabel(this);
    portLabel->setObjectName(QStringLiteral("portLabel"));
    portLabel->setGeometry(12, 52, 56, 20);
    portList = new QComboBox(this);
    portList->setObjectName(QStringLiteral("portList"));
    portList->setGeometry(70, 50, 170, 24);
    portList->addItems(m_ports.Names());
    // Any device can be typed; what is typed is not added to the list.
    portList->setEditable(true);
    portList->setInsertPolicy(QComboBox::NoInsert);
    portList->lineEdit()->setPlaceholderText(ReaderPortList::FixedDevice(1));
    portList->view()->setMinimumWidth(portList->view()->sizeHintForColumn(0) + 24);
    portList->setCurrentIndex(-1);

    connectButton = new QPushButton(this);
    connectButton->setObjectName(QStringLiteral("connectButton"));
    connectButton->setGeometry(250, 13, 108, 26);
    trayButton = new QPushButton(this);
    trayButton->setObjectName(QStringLiteral("trayButton"));
    trayButton->setGeometry(250, 49, 52, 26);
    readButton = new QPushButton(this);
    readButton->setObjectName(QStringLiteral("readButton"));
    readButton->setGeometry(306, 49, 52, 26);
    for (QPushButton* button : {trayButton, connectButton, readButton})
        button->setAutoDefault(false);

    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setGeometry(0, 94, 370, 18);
    progress->setRange(0, 100);
    progress->setTextVisible(false);

    connect(modelList, &QComboBox::currentIndexChanged, this, [this](int index) { m_session.SetModelIdx(index); });
    connect(portList, &QComboBox::currentTextChanged, this, &ReaderWindow::PortTextChanged);
    connect(connectButton, &QPushButton::clicked, this, &ReaderWindow::ToggleConnection);
    connect(trayButton, &QPushButton::clicked, this, &ReaderWindow::ToggleTray);
    connect(readButton, &QPushButton::clicked, this, &ReaderWindow::ReadPlate);
    connect(&m_session, &ReaderSession::stateChanged, this, &ReaderWindow::ShowState);
    connect(&m_session, &ReaderSession::finished, this, &QDialog::close);

    ShowState();
    ApplyLanguage();
}

ReaderWindow::~ReaderWindow() = default;

void ReaderWindow::ApplyLanguage()
{
    const QString caption = Translate(QStringLiteral("酶标仪读数"));
    setWindowTitle(caption);
    setStatusTip(caption);
    modelLabel->setText(IsEnglish() ? QStringLiteral("Model: ") : QStringLiteral("型号："));
    portLabel->setText(IsEnglish() ? QStringLiteral("Port: ") : QStringLiteral("端口："));
    readButton->setText(Translate(QStringLiteral("读数")));
    ShowState();
}

void ReaderWindow::ShowState()
{
    connectButton->setText(Translate(m_session.ConnectTag() == 1 ? QStringLiteral("断开") : QStringLiteral("连接")));
    trayButton->setText(Translate(m_session.TrayTag() == 1 ? QStringLiteral("出仓") : QStringLiteral("进仓")));
    connectButton->setEnabled(m_session.ConnectEnabled());
    trayButton->setEnabled(m_session.TrayEnabled());
    readButton->setEnabled(m_session.ReadEnabled());
    progress->setValue(m_session.Progress());
}

void ReaderWindow::SetRecord(ExperimentRecord* record)
{
    m_session.SetRecord(record);
}

void ReaderWindow::UseDevice(const QString& device)
{
    portList->setCurrentIndex(-1);
    portList->setEditText(device);
}

void ReaderWindow::PortTextChanged(const QString& text)
{
    m_session.SetTarget(m_ports.TargetForText(text));
}

int ReaderWindow::ReaderModelIndex() const
{
    return modelList->currentIndex();
}

int ReaderWindow::PortIndex() const
{
    return ReaderPortList::StoredIndex(m_ports.IndexOfText(portList->currentText()));
}

int ReaderWindow::ReaderModelCount() const
{
    return modelList->count();
}

int ReaderWindow::PortCount() const
{
    return portList->count();
}

void ReaderWindow::SetReaderModelIndex(int index)
{
    modelList->setCurrentIndex(index);
}

void ReaderWindow::SetPortIndex(int index)
{
    portList->setCurrentIndex(index);
}

QString ReaderWindow::PortName() const
{
    const int index = m_ports.IndexOfText(portList->currentText());
    if (index >= 0)
        return m_ports.StoredName(index);
    // A typed device travels by its path.
    return m_session.Target().device;
}

bool ReaderWindow::SetPortName(const QString& name)
{
    const int index = m_ports.IndexOfName(name);
    if (index >= 0) {
        portList->setCurrentIndex(index);
        return true;
    }
    // A device this machine does not list, such as a pseudo-terminal: only what can be a device goes into the box.
    if (!ReaderPortList::LooksLikeDevice(name))
        return false;
    UseDevice(name);
    return true;
}

void ReaderWindow::ToggleConnection()
{
    m_session.ToggleConnection();
}

void ReaderWindow::ToggleTray()
{
    m_session.ToggleTray();
}

void ReaderWindow::ReadPlate()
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

void OpenReaderWindow(QPointer<ReaderWindow>& slot, ExperimentRecord& record, UiServices& services, QWidget* parent,
                      const std::function<void(QDialog&)>& showModal)
{
    if (!slot)
        slot = new ReaderWindow(services);
    ReaderWindow* window = slot;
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

ReaderSettings* ReaderSettingsForLoading(QPointer<ReaderWindow>& slot, UiServices& services)
{
    if (!slot)
        slot = new ReaderWindow(services);
    return slot;
}
