#pragma once

#include "library/MachineProfile.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TComPort;

// The interface dialog "Schnittstellen einstellen": created once at start by the main window
// and shown modally. It fills its controls from the profile each time it is shown, changes
// the profile's port number as soon as another port is picked, and copies the other controls
// into the profile only at OK (sbSave).
class TComDialog : public QDialog
{
    Q_OBJECT
public:
    // The baud rates of the Bauds group, each a tenth of the rate.
    static constexpr int BaudTable[10] = {30, 60, 120, 240, 480, 960, 1920, 3840, 5760, 11520};
    static constexpr int DefaultBaudIndex = 6; // 19200

    TComDialog(MachineProfile &profile, const TComPort &port, QWidget *parent = nullptr);
    ~TComDialog() override;

    // The index of the Bauds group that shows a baud rate; 6 ("19200") for a rate not listed.
    static int BaudIndex(int baud);
    // A character code typed into Edit1/Edit2: a whole number (blanks first, a sign, decimal
    // digits, or hexadecimal ones after "$", "x", "X" or "0x"), cut to its low 8 bits. Any
    // other text gives `current`.
    static int CharCodeFromText(const QString &text, int current);

    // True while the port list is being built.
    bool IsBuildingPortList() const { return m_probeNumber != 0; }

public slots:
    void FormActivate();
    void PortComboBoxChange(int index);
    void sbSaveClick();
    void sbCancelClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void BuildControls();
    void ProbeNextPort();
    void FinishPortList();
    void StopPortList();
    void ShowProfilePort();
    void ShowDevice(int comNumber);

    MachineProfile &Profile; // the main window's profile
    const TComPort &m_port;

    // Probing the ports one per pass of the event loop keeps the window responsive.
    QTimer m_probeTimer;
    int m_probeNumber = 0; // next port to probe; 0 when no list is being built
    QStringList m_foundPorts;

    QGroupBox *Comports = nullptr;
    QComboBox *PortComboBox = nullptr;
    QLabel *PortDevice = nullptr;
    QGroupBox *Bauds = nullptr;
    QButtonGroup *BaudButtons = nullptr;
    QGroupBox *Paritys = nullptr;
    QButtonGroup *ParityButtons = nullptr;
    QGroupBox *Databits = nullptr;
    QButtonGroup *DatabitsButtons = nullptr;
    QGroupBox *Stopbits = nullptr;
    QButtonGroup *StopbitsButtons = nullptr;
    QGroupBox *FlowControlBox = nullptr;
    QCheckBox *DTRRTS = nullptr;
    QCheckBox *RTSCTS = nullptr;
    QCheckBox *SoftwareXmit = nullptr;
    QCheckBox *SoftwareRcv = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QToolButton *sbSave = nullptr;
    QToolButton *sbCancel = nullptr;
};
