#pragma once

#include "transfer/ReceptionHost.h"

// A host that does nothing: the receive path alone, without port and window.
class SilentReceptionHost : public ReceptionHost
{
public:
    void showStatus(StatusPanel, const QString &) override {}
    void armReceiveCountdown(int) override {}
    void armQuietCountdown(int) override {}
    void stopTransmission() override {}
    void restartPacingCountdown(int) override {}
    void setSendEnabled(bool) override {}
    void setSendControlsEnabled(bool) override {}
    void answerRequest(const QString &) override {}
    void lockMachineChoice(bool) override {}
    void reportError(const QString &) override {}
};
