#include "transfer/DeviceControlFlow.h"

#include <QtTest>

Q_DECLARE_METATYPE(SerialTransport::LineSettings)
Q_DECLARE_METATYPE(DeviceControlFlow)

// The flow-control fields the Windows port is given, for a table of line settings: each
// direction of XON/XOFF on its own, the configured characters, RTS/CTS beside it.
class TestDeviceControlFlow : public QObject
{
    Q_OBJECT

private slots:
    void fieldsFollowTheSettings_data()
    {
        QTest::addColumn<SerialTransport::LineSettings>("settings");
        QTest::addColumn<DeviceControlFlow>("expected");
        const auto settings = [](SWFlowMode sw, HWFlowOptionSet hw, int xOn = 0x11, int xOff = 0x13) {
            SerialTransport::LineSettings s;
            s.swFlow = sw;
            s.hwFlow = hw;
            s.xOnChar = xOn;
            s.xOffChar = xOff;
            return s;
        };
        const auto flow = [](bool outX, bool inX, char xOn, char xOff, bool cts, unsigned rts) {
            return DeviceControlFlow{outX, inX, xOn, xOff, cts, rts};
        };
        constexpr unsigned Enable = DeviceControlFlow::RtsControlEnable;
        constexpr unsigned Handshake = DeviceControlFlow::RtsControlHandshake;
        QTest::newRow("no handshake")
            << settings(SWFlowMode::None, 0) << flow(false, false, 0x11, 0x13, false, Enable);
        QTest::newRow("XON/XOFF both ways")
            << settings(SWFlowMode::Both, 0) << flow(true, true, 0x11, 0x13, false, Enable);
        QTest::newRow("XON/XOFF on what we send only")
            << settings(SWFlowMode::Transmit, 0) << flow(true, false, 0x11, 0x13, false, Enable);
        QTest::newRow("XON/XOFF on what we receive only")
            << settings(SWFlowMode::Receive, 0) << flow(false, true, 0x11, 0x13, false, Enable);
        QTest::newRow("own characters")
            << settings(SWFlowMode::Both, 0, 0x12, 0x14) << flow(true, true, 0x12, 0x14, false, Enable);
        QTest::newRow("XON/XOFF beside RTS/CTS") << settings(SWFlowMode::Both, HwUseRTS | HwRequireCTS)
                                                 << flow(true, true, 0x11, 0x13, true, Handshake);
        QTest::newRow("RTS/CTS alone") << settings(SWFlowMode::None, HwUseRTS | HwRequireCTS)
                                       << flow(false, false, 0x11, 0x13, true, Handshake);
        QTest::newRow("CTS required, RTS left on")
            << settings(SWFlowMode::None, HwRequireCTS) << flow(false, false, 0x11, 0x13, true, Enable);
        QTest::newRow("DTR/DSR is the program's own") << settings(SWFlowMode::None, HwUseDTR | HwRequireDSR)
                                                      << flow(false, false, 0x11, 0x13, false, Enable);
    }

    void fieldsFollowTheSettings()
    {
        QFETCH(SerialTransport::LineSettings, settings);
        QFETCH(DeviceControlFlow, expected);
        QVERIFY(DeviceControlFlow::fromSettings(settings) == expected);
    }
};

QTEST_GUILESS_MAIN(TestDeviceControlFlow)
#include "tst_DeviceControlFlow.moc"
