#include "transfer/gui/LineMonitorWindow.h"

#include "library/Cp1252.h"
#include "transfer/SerialPort.h"
#include "transfer/SerialPortError.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The view holds at most this many lines; the monitor itself holds its few megabytes.
constexpr int MaxViewLines = 10000;
// When more lines came since the last look (a flood), only the newest this many are written:
// the view must not take the time the line needs.
constexpr int MaxLinesPerRefresh = 500;

const QColor ReceivedColor(0x1a, 0x4f, 0xa0);
const QColor SentColor(0xa0, 0x3a, 0x10);
const QColor TimeColor(0x80, 0x80, 0x80);

QString lamp(const QString &name, bool on)
{
    return QStringLiteral("<span style=\"color:%1\">%2 %3</span>")
        .arg(on ? QStringLiteral("#1a8a1a") : QStringLiteral("#909090"),
             on ? QStringLiteral("●") : QStringLiteral("○"), name);
}

} // namespace

LineMonitorWindow::LineMonitorWindow(SerialPort &port, const QString &machine, QWidget *parent)
    : QWidget(parent, Qt::Window), m_port(&port), m_machine(machine)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("lineMonitorWindow"));
    setWindowTitle(QStringLiteral("Leitungsmonitor – %1").arg(machine));
    buildLayout();

    m_monitor.setFlowCharacters(port.xonChar(), port.xoffChar());
    connect(&port, &SerialPort::bytesReceived, &m_monitor, &LineMonitor::recordReceived);
    connect(&port, &SerialPort::bytesSent, &m_monitor, &LineMonitor::recordSent);
    connect(&port, &SerialPort::opened, this,
            [this] { m_monitor.setFlowCharacters(m_port->xonChar(), m_port->xoffChar()); });
    connect(&port, &QObject::destroyed, this, &QWidget::close);
    connect(&m_monitor, &LineMonitor::changed, this, [this] { m_viewDirty = true; });

    m_refresh.setInterval(100);
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        if (m_viewDirty)
            refreshView();
        else
            showCounters(); // holds and hints run on without new bytes
    });
    m_refresh.start();
    m_modemPoll.setInterval(250);
    connect(&m_modemPoll, &QTimer::timeout, this, &LineMonitorWindow::showModemLines);
    m_modemPoll.start();
    showModemLines();
    showCounters();
    resize(760, 480);
}

LineMonitorWindow::~LineMonitorWindow()
{
    // The port stops paying for the watch at once.
    if (m_port)
        disconnect(m_port, nullptr, &m_monitor, nullptr);
}

void LineMonitorWindow::buildLayout()
{
    m_modemLabel = new QLabel(this);
    m_modemLabel->setObjectName(QStringLiteral("modemLabel"));
    m_countersLabel = new QLabel(this);
    m_countersLabel->setObjectName(QStringLiteral("countersLabel"));
    m_hintLabel = new QLabel(this);
    m_hintLabel->setObjectName(QStringLiteral("hintLabel"));
    m_hintLabel->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    m_hintLabel->hide();
    m_noticeLabel = new QLabel(this);
    m_noticeLabel->setObjectName(QStringLiteral("noticeLabel"));

    m_view = new QPlainTextEdit(this);
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setReadOnly(true);
    m_view->setUndoRedoEnabled(false);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setMaximumBlockCount(MaxViewLines);
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    m_formatCombo = new QComboBox(this);
    m_formatCombo->setObjectName(QStringLiteral("formatCombo"));
    m_formatCombo->addItems({QStringLiteral("Text"), QStringLiteral("Hex")});
    m_pauseButton = new QPushButton(QStringLiteral("Pause"), this);
    m_pauseButton->setObjectName(QStringLiteral("pauseButton"));
    m_pauseButton->setCheckable(true);
    m_clearButton = new QPushButton(QStringLiteral("Leeren"), this);
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    m_saveButton = new QPushButton(QStringLiteral("Speichern unter …"), this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_xonButton = new QPushButton(QStringLiteral("XON senden"), this);
    m_xonButton->setObjectName(QStringLiteral("xonButton"));
    m_xoffButton = new QPushButton(QStringLiteral("XOFF senden"), this);
    m_xoffButton->setObjectName(QStringLiteral("xoffButton"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_formatCombo);
    buttons->addWidget(m_pauseButton);
    buttons->addWidget(m_clearButton);
    buttons->addWidget(m_saveButton);
    buttons->addStretch();
    buttons->addWidget(m_xonButton);
    buttons->addWidget(m_xoffButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_modemLabel);
    layout->addWidget(m_countersLabel);
    layout->addWidget(m_hintLabel);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_noticeLabel);
    layout->addLayout(buttons);

    connect(m_formatCombo, &QComboBox::currentIndexChanged, this, &LineMonitorWindow::showFormat);
    connect(m_pauseButton, &QPushButton::toggled, this, [this](bool paused) {
        if (!paused)
            refreshView();
    });
    connect(m_clearButton, &QPushButton::clicked, this, &LineMonitorWindow::clear);
    connect(m_saveButton, &QPushButton::clicked, this, &LineMonitorWindow::saveAs);
    connect(m_xonButton, &QPushButton::clicked, this, [this] {
        if (m_port)
            sendFlowCharacter(m_port->xonChar());
    });
    connect(m_xoffButton, &QPushButton::clicked, this, [this] {
        if (m_port)
            sendFlowCharacter(m_port->xoffChar());
    });
}

// Brings the view up to the monitor: a line that was still growing is written anew, the
// lines after it are appended. While paused the view stands; the monitor goes on recording.
void LineMonitorWindow::refreshView()
{
    showCounters();
    if (m_pauseButton->isChecked())
        return;
    m_viewDirty = false;
    const std::deque<LineMonitor::Line> &lines = m_monitor.lines();
    const qint64 first = m_monitor.firstLineNumber();
    QTextCursor cursor(m_view->document());
    cursor.movePosition(QTextCursor::End);
    if (m_openBlock) {
        cursor.select(QTextCursor::BlockUnderCursor);
        cursor.removeSelectedText();
        m_openBlock = false;
    }
    if (m_nextLine < first) // dropped before they were shown
        m_nextLine = first;
    // More new lines than one look writes: the view starts again with the newest (a flood).
    if (first + qint64(lines.size()) - m_nextLine > MaxLinesPerRefresh) {
        m_view->clear();
        m_nextLine = first + qint64(lines.size()) - MaxLinesPerRefresh;
        cursor = QTextCursor(m_view->document());
    }
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (auto i = std::size_t(m_nextLine - first); i < lines.size(); ++i)
        appendLine(cursor, lines[i]);
    cursor.endEditBlock();
    m_openBlock = !lines.empty() && !lines.back().complete;
    m_nextLine = first + qint64(lines.size()) - (m_openBlock ? 1 : 0);
    m_view->ensureCursorVisible();
}

void LineMonitorWindow::appendLine(QTextCursor &cursor, const LineMonitor::Line &line)
{
    if (!m_view->document()->isEmpty())
        cursor.insertBlock();
    QTextCharFormat time;
    time.setForeground(TimeColor);
    const bool in = line.direction == LineMonitor::Direction::In;
    cursor.insertText(QDateTime::fromMSecsSinceEpoch(line.time).toString(QStringLiteral("HH:mm:ss.zzz")) +
                          (in ? QStringLiteral(" < ") : QStringLiteral(" > ")),
                      time);
    QTextCharFormat bytes;
    bytes.setForeground(in ? ReceivedColor : SentColor);
    const auto format =
        m_formatCombo->currentIndex() == 1 ? LineMonitor::Format::Hex : LineMonitor::Format::Text;
    cursor.insertText(LineMonitor::render(m_monitor.bytes(line), format), bytes);
}

void LineMonitorWindow::showFormat()
{
    m_view->clear();
    m_nextLine = m_monitor.firstLineNumber();
    m_openBlock = false;
    refreshView();
}

void LineMonitorWindow::clear()
{
    m_monitor.clear();
    m_view->clear();
    m_nextLine = m_monitor.firstLineNumber();
    m_openBlock = false;
    m_noticeLabel->clear();
    m_lineHints.clear();
    m_errorBaseline.reset();
    refreshView();
}

void LineMonitorWindow::addLineHint(const QString &hint)
{
    if (!m_lineHints.contains(hint))
        m_lineHints.append(hint);
    showCounters();
}

void LineMonitorWindow::showCounters()
{
    const qint64 held = m_monitor.xoffHeldMilliseconds();
    QString text = QStringLiteral("Empfangen: %1 Bytes   Gesendet: %2 Bytes   XOFF empfangen: %3   "
                                  "durch XOFF angehalten: %4 s")
                       .arg(m_monitor.bytesIn())
                       .arg(m_monitor.bytesOut())
                       .arg(m_monitor.xoffReceived())
                       .arg(QLocale(QLocale::German).toString(held / 1000.0, 'f', 1));
    if (m_monitor.isHeldByXoff())
        text += QStringLiteral(" (angehalten)");
    if (m_monitor.droppedBytes() > 0)
        text += QStringLiteral("   Ältere %1 Bytes nicht mehr angezeigt").arg(m_monitor.droppedBytes());

    if (m_hasModemLines)
        text += QStringLiteral("   CTS aus: %1 s   DSR aus: %2 s")
                    .arg(QLocale(QLocale::German).toString(m_monitor.ctsLowMilliseconds() / 1000.0, 'f', 1),
                         QLocale(QLocale::German).toString(m_monitor.dsrLowMilliseconds() / 1000.0, 'f', 1));
    const std::optional<LineErrorCounts> errors = m_port ? m_port->lineErrors() : std::nullopt;
    LineErrorCounts since;
    if (errors) {
        if (!m_errorBaseline)
            m_errorBaseline = errors;
        since = {errors->framing - m_errorBaseline->framing, errors->parity - m_errorBaseline->parity,
                 errors->overrun - m_errorBaseline->overrun, errors->breaks - m_errorBaseline->breaks};
        text += QStringLiteral("   Rahmenfehler: %1   Paritätsfehler: %2   Überlauf: %3")
                    .arg(since.framing)
                    .arg(since.parity)
                    .arg(since.overrun);
    } else {
        text += QStringLiteral("   Rahmen-/Paritätsfehler: nicht gemeldet");
    }
    m_countersLabel->setText(text);

    QStringList hints = m_port ? m_monitor.hints(m_port->swFlowOptions() != SWFlowMode::None,
                                                 (m_port->hwFlowOptions() & HwRequireCTS) != 0)
                               : QStringList();
    if (since.framing > 0 || since.parity > 0)
        hints.append(QStringLiteral("Rahmen- oder Paritätsfehler: Baudrate, Parität und Stoppbits mit der "
                                    "Maschine vergleichen"));
    // A finding of the reception that says what the record says already is left out.
    for (const QString &hint : std::as_const(m_lineHints))
        if (std::none_of(hints.cbegin(), hints.cend(),
                         [&hint](const QString &shown) { return hint.startsWith(shown); }))
            hints.append(hint);
    m_hintLabel->setText(hints.join(QLatin1Char('\n')));
    m_hintLabel->setVisible(!hints.isEmpty());
}

void LineMonitorWindow::showModemLines()
{
    const std::optional<QSerialPort::PinoutSignals> pins = m_port ? m_port->modemLines() : std::nullopt;
    m_hasModemLines = pins.has_value();
    if (!pins) {
        m_modemLabel->setText(QStringLiteral("Modemleitungen: nicht verfügbar"));
        return;
    }
    m_monitor.recordModemLines(*pins);
    m_modemLabel->setText(
        QStringLiteral("Eingänge: %1 %2 %3 %4 &nbsp;&nbsp; Ausgänge: %5 %6")
            .arg(lamp(QStringLiteral("CTS"), *pins & QSerialPort::ClearToSendSignal),
                 lamp(QStringLiteral("DSR"), *pins & QSerialPort::DataSetReadySignal),
                 lamp(QStringLiteral("DCD"), *pins & QSerialPort::DataCarrierDetectSignal),
                 lamp(QStringLiteral("RI"), *pins & QSerialPort::RingIndicatorSignal),
                 lamp(QStringLiteral("RTS"), *pins & QSerialPort::RequestToSendSignal),
                 lamp(QStringLiteral("DTR"), *pins & QSerialPort::DataTerminalReadySignal)));
}

void LineMonitorWindow::sendFlowCharacter(int code)
{
    if (!m_port || !m_port->isOpen()) {
        showNotice(QStringLiteral("Die Schnittstelle ist nicht geöffnet."));
        return;
    }
    try {
        m_port->writeText(Cp1252::decode(QByteArray(1, char(code))));
        m_noticeLabel->clear();
    } catch (const SerialPortError &error) {
        showNotice(error.message());
    }
}

void LineMonitorWindow::saveAs()
{
    const QString transcript = QStringLiteral("Mitschrift (*.txt)");
    const QString received = QStringLiteral("Empfangene Rohdaten (*.bin)");
    const QString sent = QStringLiteral("Gesendete Rohdaten (*.out)");
    QString filter = transcript;
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Speichern unter"), QString(),
        QStringList{transcript, received, sent}.join(QStringLiteral(";;")), &filter);
    if (path.isEmpty())
        return;
    const QString suffix = filter == received ? QStringLiteral("bin")
                           : filter == sent   ? QStringLiteral("out")
                                              : QStringLiteral("txt");
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    saveTo(path);
}

bool LineMonitorWindow::saveTo(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const auto format =
        m_formatCombo->currentIndex() == 1 ? LineMonitor::Format::Hex : LineMonitor::Format::Text;
    QString error;
    const bool saved =
        suffix == QStringLiteral("bin")   ? m_monitor.saveRaw(path, LineMonitor::Direction::In, &error)
        : suffix == QStringLiteral("out") ? m_monitor.saveRaw(path, LineMonitor::Direction::Out, &error)
                                          : m_monitor.saveTranscript(path, format, &error);
    showNotice(saved ? QStringLiteral("Gespeichert: %1").arg(path) : error);
    return saved;
}

void LineMonitorWindow::showNotice(const QString &text)
{
    m_noticeLabel->setText(text);
}
