/*
 * Lays out the reader dialog and connects its controls to a ReaderSession that it owns, together
 * with the port and timers the session uses. The buttons call into the session, and every
 * stateChanged redraws the captions, enabled states and progress bar. The chosen model and port
 * travel both ways with the ExperimentRecord. SetRecord shows the stored choice while
 * m_showingChoice keeps the combo boxes' signals from writing it back, and later edits are written
 * back through CommitChoice. OpenReaderWindow keeps one window per slot and shows it modally.
 */
#include "reader/ReaderWindow.h"

#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "reader/ReaderModels.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPortInfo>

namespace {

// Each entry pairs the port's name with its system location, which is what gets opened.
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
    // The window deletes itself once closed. The QPointer slot in OpenReaderWindow is then null,
    // and the next call builds a new window.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(370, 112);

    m_modelLabel = new QLabel(this);
    m_modelLabel->setObjectName(QStringLiteral("modelLabel"));
    m_modelLabel->setGeometry(12, 16, 56, 20);
    m_modelList = new QComboBox(this);
    m_modelList->setObjectName(QStringLiteral("modelList"));
    m_modelList->setGeometry(70, 14, 170, 24);
    for (const ReaderModel& model : ReaderModels())
        m_modelList->addItem(model.name);
    // No model is chosen at first, so the session's index stays -1 until the user or a stored
    // choice picks one.
    m_modelList->setCurrentIndex(-1);

    m_portLabel = new QLabel(this);
    m_portLabel->setObjectName(QStringLiteral("portLabel"));
    m_portLabel->setGeometry(12, 52, 56, 20);
    m_portList = new QComboBox(this);
    m_portList->setObjectName(QStringLiteral("portList"));
    m_portList->setGeometry(70, 50, 170, 24);
    m_portList->addItems(m_ports.Names());
    // Any device can be typed; what is typed is not added to the list.
    m_portList->setEditable(true);
    m_portList->setInsertPolicy(QComboBox::NoInsert);
    m_portList->lineEdit()->setPlaceholderText(ReaderPortList::FixedDevice(1));
    // The popup is as wide as its widest entry plus 24 pixels, even where that is wider than the
    // box.
    m_portList->view()->setMinimumWidth(m_portList->view()->sizeHintForColumn(0) + 24);
    m_portList->setCurrentIndex(-1);

    m_connectButton = new QPushButton(this);
    m_connectButton->setObjectName(QStringLiteral("connectButton"));
    m_connectButton->setGeometry(250, 13, 108, 26);
    m_trayButton = new QPushButton(this);
    m_trayButton->setObjectName(QStringLiteral("trayButton"));
    m_trayButton->setGeometry(250, 49, 52, 26);
    m_readButton = new QPushButton(this);
    m_readButton->setObjectName(QStringLiteral("readButton"));
    m_readButton->setGeometry(306, 49, 52, 26);
    // No button becomes the dialog's default, so pressing Enter, for example in the editable port
    // box, presses none of them.
    for (QPushButton* button : {m_trayButton, m_connectButton, m_readButton})
        button->setAutoDefault(false);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setGeometry(0, 94, 370, 18);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);

    // The session takes the new index first, so that the choice written to the record and the
    // session agree.
    connect(m_modelList, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_session.SetModelIndex(index);
        CommitChoice();
    });
    connect(m_portList, &QComboBox::currentTextChanged, this, &ReaderWindow::PortTextChanged);
    connect(m_connectButton, &QPushButton::clicked, &m_session, &ReaderSession::ToggleConnection);
    connect(m_trayButton, &QPushButton::clicked, &m_session, &ReaderSession::ToggleTray);
    // A reading is taken with what the window shows, which is then the experiment's reader.
    connect(m_readButton, &QPushButton::clicked, this, &ReaderWindow::CommitChoice);
    // Qt calls the slots in the order they were connected, so the choice is written before the
    // command goes out.
    connect(m_readButton, &QPushButton::clicked, &m_session, &ReaderSession::StartReading);
    connect(&m_session, &ReaderSession::stateChanged, this, &ReaderWindow::ShowState);
    connect(&m_session, &ReaderSession::finished, this, &QDialog::close);

    RetranslateUi();
}

ReaderWindow::~ReaderWindow() = default;

void ReaderWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
    QDialog::changeEvent(event);
}

void ReaderWindow::RetranslateUi()
{
    const QString caption = Translate(u"酶标仪读数");
    setWindowTitle(caption);
    setStatusTip(caption);
    // These two labels are chosen directly by language rather than looked up.
    m_modelLabel->setText(IsEnglish() ? QStringLiteral("Model: ") : QStringLiteral("型号："));
    m_portLabel->setText(IsEnglish() ? QStringLiteral("Port: ") : QStringLiteral("端口："));
    m_readButton->setText(Translate(u"读数"));
    // A model's maker in the current language where the dictionary knows it; the model number stays.
    const QVector<ReaderModel>& models = ReaderModels();
    // Only the word before the first space is translated: for a name "A 12", Translate("A") + "
    // 12". A name with no space, or one starting with a space, is left as it is.
    for (int i = 0; i < models.size() && i < m_modelList->count(); ++i) {
        QString name = models.at(i).name;
        const qsizetype space = name.indexOf(u' ');
        if (space > 0)
            name.replace(0, space, Translate(name.left(space)));
        m_modelList->setItemText(i, name);
    }
    ShowState();
}

void ReaderWindow::ShowState()
{
    m_connectButton->setText(Translate(m_session.IsConnected() ? QStringLiteral("断开") : QStringLiteral("连接")));
    m_trayButton->setText(Translate(m_session.IsTrayLoaded() ? QStringLiteral("出仓") : QStringLiteral("进仓")));
    m_connectButton->setEnabled(m_session.ConnectEnabled());
    m_trayButton->setEnabled(m_session.TrayEnabled());
    m_readButton->setEnabled(m_session.ReadEnabled());
    m_progress->setValue(m_session.Progress());
}

// A null record leaves the boxes showing what they showed before.
void ReaderWindow::SetRecord(ExperimentRecord* record)
{
    m_session.SetRecord(record);
    if (record)
        ShowChoice(record->Reader());
}

void ReaderWindow::ShowChoice(const ReaderChoice& choice)
{
    // Setting the boxes fires their change signals; the flag stops CommitChoice from writing a
    // half-shown choice, such as a new model with the old port, back into the record.
    m_showingChoice = true;
    if (choice.modelIndex >= 0 && choice.modelIndex < m_modelList->count())
        m_modelList->setCurrentIndex(choice.modelIndex);
    // A stored index is used only for the fixed ports, and only while the list has that many
    // entries. Any other port is looked up by its stored name.
    if (choice.portIndex >= 0 && choice.portIndex < ReaderPortList::kFixedPorts && choice.portIndex < PortCount())
        m_portList->setCurrentIndex(choice.portIndex);
    else if (!choice.portName.isEmpty())
        SetPortName(choice.portName);
    m_showingChoice = false;
}

ReaderChoice ReaderWindow::Choice() const
{
    ReaderChoice choice;
    choice.modelIndex = ReaderModelIndex();
    choice.portIndex = PortIndex();
    choice.portName = PortName();
    return choice;
}

// portNameKey is copied from the record unchanged, as the window does not edit it. Without a
// record nothing is written.
void ReaderWindow::CommitChoice()
{
    ExperimentRecord* record = m_session.Record();
    if (m_showingChoice || !record)
        return;
    ReaderChoice choice = Choice();
    choice.portNameKey = record->Reader().portNameKey;
    record->SetReader(choice);
}

// The index is cleared first so the text does not select an entry; the text change then reaches
// PortTextChanged, which sets the session's target.
void ReaderWindow::UseDevice(const QString& device)
{
    m_portList->setCurrentIndex(-1);
    m_portList->setEditText(device);
}

void ReaderWindow::PortTextChanged(const QString& text)
{
    m_session.SetTarget(m_ports.TargetForText(text));
    CommitChoice();
}

int ReaderWindow::ReaderModelIndex() const
{
    return m_modelList->currentIndex();
}

int ReaderWindow::PortIndex() const
{
    return ReaderPortList::StoredIndex(m_ports.IndexOfText(m_portList->currentText()));
}

int ReaderWindow::ReaderModelCount() const
{
    return m_modelList->count();
}

int ReaderWindow::PortCount() const
{
    return m_portList->count();
}

void ReaderWindow::SetReaderModelIndex(int index)
{
    m_modelList->setCurrentIndex(index);
}

void ReaderWindow::SetPortIndex(int index)
{
    m_portList->setCurrentIndex(index);
}

// A listed port gives its stored name; otherwise the session's target device is used.
QString ReaderWindow::PortName() const
{
    const int index = m_ports.IndexOfText(m_portList->currentText());
    if (index >= 0)
        return m_ports.StoredName(index);
    // A typed device travels by its path.
    return m_session.Target().device;
}

// False when the name is neither listed nor shaped like a device, and the box then keeps what it
// showed.
bool ReaderWindow::SetPortName(const QString& name)
{
    const int index = m_ports.IndexOfName(name);
    if (index >= 0) {
        m_portList->setCurrentIndex(index);
        return true;
    }
    // A device this machine does not list, such as a pseudo-terminal: only what can be a device goes into the box.
    if (!ReaderPortList::LooksLikeDevice(name))
        return false;
    UseDevice(name);
    return true;
}

// Ending the dialog through done, for example by Escape, does not pass through closeEvent, so both
// paths shut the session down.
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

// An existing window in the slot is reused, or else a new one is made with no parent. It is
// therefore centred by hand on the parent's top-level window. showModal replaces exec when it is
// given.
void OpenReaderWindow(QPointer<ReaderWindow>& slot, ExperimentRecord& record, UiServices& services, QWidget* parent,
                      const std::function<void(QDialog&)>& showModal)
{
    if (!slot)
        slot = new ReaderWindow(services);
    ReaderWindow* window = slot;
    window->SetRecord(&record);
    if (parent) {
        const QRect area = parent->window()->frameGeometry();
        window->move(area.center() - window->rect().center());
    }
    if (showModal)
        showModal(*window);
    else
        window->exec();
}
