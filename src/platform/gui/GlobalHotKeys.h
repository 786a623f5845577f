#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>

// System-wide hot keys without modifiers (F1, F2): they reach the program whichever
// application has the keyboard focus. X11 grabs the key on the root window (also with
// NumLock and CapsLock on); Windows registers it with RegisterHotKey. Where neither is
// available (Wayland, offscreen) or another program holds the key, registering fails
// silently and only the window's own shortcuts remain.
class GlobalHotKeys : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit GlobalHotKeys(QObject *parent = nullptr);
    ~GlobalHotKeys() override;

    // Qt::Key_F1 ... Qt::Key_F12. Yes when the key is now held by this program.
    bool registerHotKey(int qtKey);
    void unregisterAll();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    // The Qt key code of the pressed hot key.
    void hotKeyPressed(int qtKey);

private:
    struct Registration
    {
        int qtKey = 0;
        unsigned nativeCode = 0; // X11 key code, or the Windows hot-key id
    };
    QList<Registration> m_keys;
    bool m_filterInstalled = false;
};
