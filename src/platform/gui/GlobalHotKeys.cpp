#include "platform/gui/GlobalHotKeys.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QLoggingCategory>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(WENDRIX_HAVE_X11)
#include <QtGui/qguiapplication_platform.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#endif

namespace {

// Diagnostics: QT_LOGGING_RULES="wendrix.hotkeys.info=true" shows grabs and presses.
Q_LOGGING_CATEGORY(lcHotKeys, "wendrix.hotkeys", QtWarningMsg)

bool IsFunctionKey(int qtKey)
{
    return qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12;
}

#if defined(WENDRIX_HAVE_X11)

// The lock modifiers that must not stop a hot key: NumLock (Mod2) and CapsLock (Lock).
const unsigned LockVariants[] = {0, Mod2Mask, LockMask, Mod2Mask | LockMask};

Display *X11Display()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// XGrabKey reports a key held by another client asynchronously, and the default handler
// would end the program; this one only notes that something failed.
bool g_grabFailed = false;
int NoteGrabError(Display *, XErrorEvent *)
{
    g_grabFailed = true;
    return 0;
}

#endif

} // namespace

GlobalHotKeys::GlobalHotKeys(QObject *parent) : QObject(parent) {}

GlobalHotKeys::~GlobalHotKeys()
{
    unregisterAll();
    if (m_filterInstalled && qApp)
        qApp->removeNativeEventFilter(this);
}

bool GlobalHotKeys::registerHotKey(int qtKey)
{
    if (!IsFunctionKey(qtKey) || !qApp)
        return false;
    unsigned nativeCode = 0;

#if defined(Q_OS_WIN)
    const int id = 0x5700 + (qtKey - Qt::Key_F1);
    if (!RegisterHotKey(nullptr, id, MOD_NOREPEAT, VK_F1 + (qtKey - Qt::Key_F1)))
        return false;
    nativeCode = static_cast<unsigned>(id);
#elif defined(WENDRIX_HAVE_X11)
    Display *display = X11Display();
    if (!display)
        return false;
    const KeyCode code = XKeysymToKeycode(display, XK_F1 + (qtKey - Qt::Key_F1));
    if (code == 0)
        return false;
    const Window root = DefaultRootWindow(display);
    XSync(display, False);
    g_grabFailed = false;
    auto previousHandler = XSetErrorHandler(NoteGrabError);
    for (unsigned modifiers : LockVariants)
        XGrabKey(display, code, modifiers, root, True, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    XSetErrorHandler(previousHandler);
    if (g_grabFailed) {
        qCInfo(lcHotKeys) << "key held by another program:" << QKeySequence(qtKey).toString();
        for (unsigned modifiers : LockVariants)
            XUngrabKey(display, code, modifiers, root);
        XFlush(display);
        return false;
    }
    nativeCode = code;
#else
    return false;
#endif

    qCInfo(lcHotKeys) << "hot key registered:" << QKeySequence(qtKey).toString();
    m_keys.append({qtKey, nativeCode});
    if (!m_filterInstalled) {
        qApp->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    return true;
}

void GlobalHotKeys::unregisterAll()
{
#if defined(Q_OS_WIN)
    for (const Registration &key : std::as_const(m_keys))
        UnregisterHotKey(nullptr, static_cast<int>(key.nativeCode));
#elif defined(WENDRIX_HAVE_X11)
    if (Display *display = X11Display()) {
        const Window root = DefaultRootWindow(display);
        for (const Registration &key : std::as_const(m_keys))
            for (unsigned modifiers : LockVariants)
                XUngrabKey(display, key.nativeCode, modifiers, root);
        XFlush(display);
    }
#endif
    m_keys.clear();
}

bool GlobalHotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    Q_UNUSED(result);
#if defined(Q_OS_WIN)
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    if (msg->message != WM_HOTKEY)
        return false;
    for (const Registration &key : std::as_const(m_keys)) {
        if (key.nativeCode == static_cast<unsigned>(msg->wParam)) {
            qCInfo(lcHotKeys) << "hot key pressed:" << QKeySequence(key.qtKey).toString();
            emit hotKeyPressed(key.qtKey);
            return true;
        }
    }
#elif defined(WENDRIX_HAVE_X11)
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    // Only the plain key: NumLock and CapsLock may be on, no other modifier.
    const unsigned otherModifiers = press->state & ~(Mod2Mask | LockMask) & 0xff;
    if (otherModifiers != 0)
        return false;
    for (const Registration &key : std::as_const(m_keys)) {
        if (key.nativeCode == press->detail) {
            qCInfo(lcHotKeys) << "hot key pressed:" << QKeySequence(key.qtKey).toString();
            emit hotKeyPressed(key.qtKey);
            return true;
        }
    }
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false;
}
