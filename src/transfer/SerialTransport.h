#pragma once

#include "library/MachineProfile.h"
#include "transfer/SerialProblem.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <optional>

// Errors the line's receiver has counted since the driver loaded: characters with a bad
// stop bit (framing), a bad parity bit, characters lost because the driver's buffer was full
// (overrun), and breaks.
struct LineErrorCounts
{
    qint64 framing = 0;
    qint64 parity = 0;
    qint64 overrun = 0;
    qint64 breaks = 0;

    friend bool operator==(const LineErrorCounts &, const LineErrorCounts &) = default;
};

// What carries the bytes of a SerialPort: a serial device, or a TCP connection to a serial
// device server. The port keeps its buffers, triggers and flow holds above this; a transport
// only opens, moves bytes and tells what its line and its queues hold.
class SerialTransport : public QObject
{
    Q_OBJECT
public:
    // The line settings of the port, as the profile gives them.
    struct LineSettings
    {
        int baud = 2400;
        int dataBits = 7;
        int stopBits = 1;
        ParityKind parity = ParityKind::Even;
        int xOnChar = 0x11;
        int xOffChar = 0x13;
        HWFlowOptionSet hwFlow = HwUseRTS | HwRequireCTS;
        SWFlowMode swFlow = SWFlowMode::None;
    };

    using QObject::QObject;

    // Opens `device` without waiting; false when it cannot be opened now, and openProblem()
    // tells why in the operator's words (port `comNumber`).
    virtual bool open(int comNumber, const QString &device) = 0;
    virtual const SerialProblem &openProblem() const = 0;
    // Gives up an opening that is still under way (a connection being made); nothing for a
    // transport that opens at once.
    virtual void cancelOpening() {}
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Puts the line settings into effect after opening; false with the system's text when
    // the device refuses them.
    virtual bool configureLine(const LineSettings &settings, QString *errorText) = 0;

    virtual QByteArray read(qint64 maxBytes) = 0;
    virtual qint64 bytesAvailable() const = 0;
    // Takes into the transport at once what the system already holds for it (readyRead
    // follows when anything came), without waiting. A stalled event loop may otherwise run a
    // silence countdown before it reads the bytes that arrived in time.
    virtual void takeWaitingInput() {}
    // Stops (false) and resumes (true) watching the system for input: while stopped, bytes
    // wait there until takeWaitingInput, and no readyRead comes by itself. False where the
    // transport cannot stop watching.
    virtual bool setInputWatched(bool on)
    {
        Q_UNUSED(on)
        return false;
    }
    virtual qint64 write(const char *data, qint64 size) = 0;
    // Bytes handed over that the transport still holds itself.
    virtual qint64 bytesToWrite() const = 0;
    // Bytes in the system's queue below the transport (the driver's, the socket's).
    virtual int driverOutputQueue() const = 0;
    // True unless the device knows its transmitter still shifts bytes out.
    virtual bool isTransmitterEmpty() const = 0;
    // Throws away what has been handed over and not gone out, as far as the transport can.
    virtual void clearOutput() = 0;

    // The DTR line (input flow control); nothing where there is none.
    virtual void setDataTerminalReady(bool on) = 0;
    // The state of DSR; nothing when the line has no modem lines to read.
    virtual std::optional<bool> dataSetReady() = 0;
    // All modem lines as they stand; nothing where the line has none to read.
    virtual std::optional<QSerialPort::PinoutSignals> modemLines() { return std::nullopt; }
    // The receiver's error counts; nothing where the driver keeps none (a pseudo-terminal, a
    // device server, a system without them).
    virtual std::optional<LineErrorCounts> lineErrors() { return std::nullopt; }

signals:
    // Bytes wait to be read.
    void readyRead();
    // The open device went away or failed (a pulled adapter, a broken connection).
    void failed();
};
