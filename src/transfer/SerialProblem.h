#pragma once

#include <QSerialPort>
#include <QString>

// The state of a machine's serial line as the operator sees it.
enum class LineState {
    Closed,       // not opened yet, or closed on purpose
    Open,         // open and ready
    Disconnected, // the device is missing or went away ("getrennt")
    NoPermission, // the user may not open the device
    Busy,         // another program holds the device
    Service,      // this program's service holds it: the machine is served without the window
    Failed,       // any other failure
};

// A serial line's trouble in plain German: what is wrong with which port and device, and what
// the operator can do about it. Built from Qt's error code and the system's error number, and
// from what the system tells about the device (its lock file, the group it belongs to).
class SerialProblem
{
public:
    // Everything known about one failure. The texts of the system only ever follow the
    // German message in parentheses.
    struct Facts
    {
        int comNumber = 0;
        QString device;
        QSerialPort::SerialPortError error = QSerialPort::NoError;
        int systemError = 0;       // errno, 0 when not known
        QString systemText;        // Qt's or the system's own text of the failure
        bool whileOpen = false;    // the failure ended an open line (the adapter was pulled)
        QString userName;          // who runs the program (for the permission remedy)
        QString deviceGroup;       // the group that may use the device; "dialout" when unknown
        QString holder;            // the program that holds the device, e.g. "minicom (PID 4711)"
        QString staleLock;         // a lock file nobody holds that could not be removed: its path
        QString staleLockHolder;   // and what it says ("leer oder unlesbar", ...)
        bool modemManager = false; // ModemManager runs and may be probing the device
    };

    SerialProblem() = default;
    explicit SerialProblem(const Facts &facts);
    // A problem told in full by its finder (a device server that cannot be reached).
    SerialProblem(LineState state, const QString &message) : m_state(state), m_message(message) {}

    // Facts of a failure of `device`, completed by what this system tells about it: the
    // error number of a look at the device, its group, the holder from a lock file or from
    // the open files of the running programs, and whether ModemManager runs.
    static Facts gather(int comNumber, const QString &device, QSerialPort::SerialPortError error,
                        const QString &systemText, bool whileOpen = false);

    // Tries to open `device` as the port would and tells what stands in the way; the state is
    // Open when nothing does (the device is closed again at once). A device server
    // (tcp://host:port) is not connected to: only its address and its lock are looked at.
    static SerialProblem probe(int comNumber, const QString &device);

    LineState state() const { return m_state; }
    QString message() const { return m_message; }

    // The short word for a state, as the port indicator shows it ("offen", "getrennt", ...).
    static QString stateText(LineState state);

private:
    LineState m_state = LineState::Closed;
    QString m_message;
};
