#pragma once

#include "transfer/SerialTransport.h"

#include <QByteArray>
#include <QSerialPort>
#include <QSocketNotifier>

#include <memory>

// A serial device through Qt's serial port: a real port, a USB adapter or a pseudo-terminal.
// Qt takes the device's lock file at opening, sets the line and writes. On Unix the device is
// read here, with a watch of our own that can stay off while a line rests (setInputWatched):
// Qt's watch would have to be switched on and off around every read, and each switch wakes
// the event loop once more.
class SerialDeviceTransport : public SerialTransport
{
    Q_OBJECT
public:
    // `readBufferSize`: at most this much is read ahead of the port; beyond it the driver's
    // buffer and its flow control hold the machine.
    explicit SerialDeviceTransport(qint64 readBufferSize, QObject *parent = nullptr);

    bool open(int comNumber, const QString &device) override;
    const SerialProblem &openProblem() const override { return m_openProblem; }
    void close() override;
    bool isOpen() const override { return m_serial.isOpen(); }
    bool configureLine(const LineSettings &settings, QString *errorText) override;

    QByteArray read(qint64 maxBytes) override;
    qint64 bytesAvailable() const override;
    void takeWaitingInput() override;
    bool setInputWatched(bool on) override;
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
    void readDevice();
    void takeQtInput();
    void stopQtWatch();
    void updateReadWatch();

    QSerialPort m_serial;
    SerialProblem m_openProblem;
    const qint64 m_readBufferSize;
    // Ours, on Unix, while open; declared after m_serial, so it goes before the device closes.
    std::unique_ptr<QSocketNotifier> m_readWatch;
    QByteArray m_input; // read from the device, not yet taken
    bool m_inputWatched = true;
};
