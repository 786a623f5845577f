#pragma once

#include "library/MachineProfile.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>

class ControlPresetChooser;
class QButtonGroup;
struct ControlPreset;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class SerialPort;

// The interface dialog "Schnittstellen einstellen": created once at start by the main window
// and shown modally. It works on its own copy of the machine profile (setProfile), fills its
// controls from that copy each time it is shown, changes the copy's port number as soon as
// another port is picked, and copies the other controls into it only at OK (m_saveButton).
// The caller takes profile() over after OK; a cancelled dialog leaves the caller's profile
// as it was.
class SerialSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // The baud rates of the baud group, each a tenth of the rate.
    static constexpr int BaudTable[10] = {30, 60, 120, 240, 480, 960, 1920, 3840, 5760, 11520};
    static constexpr int DefaultBaudIndex = 6; // 19200

    explicit SerialSettingsDialog(const SerialPort &port, QWidget *parent = nullptr);
    ~SerialSettingsDialog() override;

    // The profile the next showing starts from, and the dialog's copy as it stands: after OK
    // it holds the chosen settings.
    void setProfile(const MachineProfile &profile);
    MachineProfile profile() const;

    // The index of the baud group that shows a baud rate; 6 ("19200") for a rate not listed.
    static int baudIndex(int baud);
    // A character code typed into the Xon or Xoff field: a whole number (blanks first, a sign,
    // decimal digits, or hexadecimal ones after "$", "x", "X" or "0x"), cut to its low 8 bits.
    // Any other text gives `current`.
    static int charCodeFromText(const QString &text, int current);

    // True while the port list is being built.
    bool isBuildingPortList() const { return m_probeNumber != 0; }

public slots:
    // The controls from the profile, and the port list built anew.
    void fillFromProfile();
    // The port of the list entry at `index` becomes the profile's port at once.
    void choosePort(int index);
    // The controls into the profile, then close with OK.
    void save();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void buildControls();
    void probeNextPort();
    void finishPortList();
    void stopPortList();
    void showProfilePort();
    void showDevice(int comNumber);
    void showLineSettingsOwner(bool deviceServer);
    // The line settings of `profile` into the controls, and the controls into `profile`.
    void showLineSettings(const MachineProfile &profile);
    void takeLineSettings(MachineProfile &profile) const;
    // "Steuerung": the preset picked shows what it would change and changes it at OK; the
    // list shows the preset the controls match, or "Eigene Einstellungen".
    void choosePreset(const ControlPreset *preset);
    void showMatchingPreset();

    MachineProfile m_profile; // the dialog's own copy
    const SerialPort &m_port;

    // Probing the ports one per pass of the event loop keeps the window responsive.
    QTimer m_probeTimer;
    int m_probeNumber = 0;    // next port to probe; 0 when no list is being built
    QList<int> m_mappedPorts; // the numbers with a device of their own, read at the start of a list
    QStringList m_foundPorts;

    QGroupBox *m_portBox = nullptr;
    QComboBox *m_portCombo = nullptr;
    QLabel *m_portDeviceLabel = nullptr;
    // Shown for a device server (tcp://host:port), whose own settings apply to its line.
    QLabel *m_deviceServerLabel = nullptr;
    QGroupBox *m_baudBox = nullptr;
    QButtonGroup *m_baudButtons = nullptr;
    QGroupBox *m_parityBox = nullptr;
    QButtonGroup *m_parityButtons = nullptr;
    QGroupBox *m_dataBitsBox = nullptr;
    QButtonGroup *m_dataBitsButtons = nullptr;
    QGroupBox *m_stopBitsBox = nullptr;
    QButtonGroup *m_stopBitsButtons = nullptr;
    QGroupBox *m_flowControlBox = nullptr;
    QCheckBox *m_dtrDsrCheck = nullptr;
    QCheckBox *m_rtsCtsCheck = nullptr;
    QCheckBox *m_softwareTransmitCheck = nullptr;
    QCheckBox *m_softwareReceiveCheck = nullptr;
    QLineEdit *m_xonEdit = nullptr;
    QLineEdit *m_xoffEdit = nullptr;
    QCheckBox *m_alwaysOnCheck = nullptr;
    ControlPresetChooser *m_presets = nullptr;
    QToolButton *m_saveButton = nullptr;
    QToolButton *m_cancelButton = nullptr;
};
