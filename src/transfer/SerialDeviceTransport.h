#pragma once

#include "transfer/SerialTransport.h"

#include <QSerialPort>

// A serial device through Qt's serial port: a real port, a USB adapter or a pseudo-terminal.
// Qt takes the device's lock file at opening.
class SerialDeviceTransport : public SerialTransport
{
    Q_OBJECT
public:
    // `readBufferSize`: Qt keeps at most this much; beyond it the driver's buffer and its
    // flow control hold the machine.
    explicit SerialDeviceTransport(qint64 readBufferSize, QObject *parent = nullptr);

    bool open(int comNumber, const QString &device) override;
    const SerialProblem &openProblem() const override { return m_openProblem; }
    void close() override;
    bool isOpen() const override { return m_serial.isOpen(); }
    bool configureLine(const LineSettings &settings, QString *errorText) override;

    QByteArray read(qint64 maxBytes) override { return m_serial.read(maxBytes); }
    qint64 bytesAvailable() const override { return m_serial.bytesAvailable(); }
    void takeWaitingInput() override;
    qint64 write(const char *data, qint64 size) override { return m_serial.write(data, size); }
    qint64 bytesToWrite() const override { return m_serial.bytesToWrite(); }
    int driverOutputQueue() const override;
    bool isTransmitterEmpty() const override;
    void clearOutput() override;

    void setDataTerminalReady(bool on) override;
    std::optional<bool> dataSetReady() override;
    std::optional<QSerialPort::PinoutSignals> modemLines() override;
    std::optional<LineErrorCounts> lineErrors() override;

private:
    bool isPseudoTerminal() const;
    void onError(QSerialPort::SerialPortError error);

    QSerialPort m_serial;
    SerialProblem m_openProblem;
};
