#include "transfer/DeviceControlFlow.h"

DeviceControlFlow DeviceControlFlow::fromSettings(const SerialTransport::LineSettings &settings)
{
    DeviceControlFlow flow;
    flow.outX = settings.swFlow == SWFlowMode::Transmit || settings.swFlow == SWFlowMode::Both;
    flow.inX = settings.swFlow == SWFlowMode::Receive || settings.swFlow == SWFlowMode::Both;
    flow.xOnChar = static_cast<char>(settings.xOnChar);
    flow.xOffChar = static_cast<char>(settings.xOffChar);
    flow.outxCtsFlow = (settings.hwFlow & HwRequireCTS) != 0;
    flow.rtsControl = (settings.hwFlow & HwUseRTS) != 0 ? RtsControlHandshake : RtsControlEnable;
    return flow;
}
