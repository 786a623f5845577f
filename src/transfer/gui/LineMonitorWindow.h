#pragma once

#include "transfer/LineMonitor.h"
#include "transfer/SerialPort.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextCursor;

// "Leitungsmonitor – <Maschine>": what passes one machine's port, as it happens. A thin view
// of a LineMonitor that it feeds from the port's bytesReceived/bytesSent while it is open;
// the port pays for watching only while this window exists. Non-modal; it closes itself when
// the port goes away.
class LineMonitorWindow : public QWidget
{
    Q_OBJECT
public:
    LineMonitorWindow(SerialPort &port, const QString &machine, QWidget *parent = nullptr);
    ~LineMonitorWindow() override;

    // A finding about the line's settings from what the reception saw, shown with the hints
    // of the record until "Leeren".
    void addLineHint(const QString &hint);

    SerialPort *port() const { return m_port; }
    QString machine() const { return m_machine; }
    LineMonitor &monitor() { return m_monitor; }

    // The view is brought up to date now (it otherwise follows a few times a second).
    void refreshView();

    // "Speichern unter …" without asking: by the file's type, a transcript (.txt) or the raw
    // received (.bin) or sent (.out) bytes.
    bool saveTo(const QString &path);

private:
    void buildLayout();
    void showFormat();
    void clear();
    void saveAs();
    void sendFlowCharacter(int code);
    void showCounters();
    void showModemLines();
    void appendLine(QTextCursor &cursor, const LineMonitor::Line &line);
    void showNotice(const QString &text);

    QPointer<SerialPort> m_port;
    QString m_machine;
    LineMonitor m_monitor;
    qint64 m_nextLine = 0;    // the number of the first line not shown whole yet
    bool m_openBlock = false; // the view's last block shows a line still growing
    bool m_viewDirty = false;
    bool m_hasModemLines = false;
    // The driver's error counts when the monitor opened or was last emptied: it shows what
    // came since.
    std::optional<LineErrorCounts> m_errorBaseline;
    QTimer m_refresh;   // the view follows the monitor at most this often
    QTimer m_modemPoll; // the modem lines tell nobody when they change

    QPlainTextEdit *m_view = nullptr;
    QComboBox *m_formatCombo = nullptr;
    QPushButton *m_pauseButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_xonButton = nullptr;
    QPushButton *m_xoffButton = nullptr;
    QLabel *m_countersLabel = nullptr;
    QLabel *m_modemLabel = nullptr;
    QLabel *m_hintLabel = nullptr;
    QStringList m_lineHints;
    QLabel *m_noticeLabel = nullptr;
};
