// The controls and the main menu of the main window, and the connections to their handlers.

#include "app/WendrixMain.h"

#include "app/ElidedLabel.h"
#include "app/MachineListInput.h"
#include "app/PortIndicator.h"
#include "app/ToolButtonPictures.h"
#include "editing/gui/TextFileEditor.h"
#include "platform/gui/GlobalHotKeys.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Dark blue used for the window's text and for the two info fields.
const QColor Navy(0x00, 0x00, 0x80);

// Starts from the application font and keeps its family as the fallback after the one named. An
// empty family leaves the application's own font. Sizes are in pixels, not points.
QFont PixelFont(const QString &family, int pixelSize, bool bold = false)
{
    QFont font = QApplication::font();
    if (!family.isEmpty())
        font.setFamilies({family, font.family()});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Returns the same pointer, so a widget can be created and named in one expression. The object
// names make widgets findable by findChild.
template <typename T> T *Named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

// The 40 px button around a 32 px icon leaves 4 px on each side. autoRaise draws the frame only
// under the mouse.
QToolButton *FlatButton(QWidget *parent, const char *name, const QString &hint, const QIcon &icon)
{
    auto *button = Named(new QToolButton(parent), name);
    button->setAutoRaise(true);
    // Flat buttons take no keyboard focus: Space after a Tab must never start a send.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(40, 40);
    button->setIconSize(QSize(32, 32));
    button->setToolTip(hint);
    button->setIcon(icon);
    return button;
}

// Takes the desktop theme's icon if there is one, otherwise the style's standard pixmap.
QIcon ThemeIcon(const char *name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QLatin1String(name), QApplication::style()->standardIcon(fallback));
}

// Gives an input field the tooltip background colour with navy text, the same look for edName and
// cbMaschine.
void SetInfoBackground(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, Navy);
    widget->setPalette(palette);
}

} // namespace

// Builds a single column of toolbar, editor, action bar and status bar. It assigns Editor, edName,
// edFilter, StatusPanels and the buttons that CreateProgramFiles and ConnectHandlers dereference,
// so it runs before both.
void TMainApp::BuildLayout()
{
    resize(748, 553);
    QPalette navyText = palette();
    navyText.setColor(QPalette::WindowText, Navy);
    navyText.setColor(QPalette::Text, Navy);
    navyText.setColor(QPalette::ButtonText, Navy);
    // Set on the main window, the navy palette is inherited by every child that does not set its
    // own.
    setPalette(navyText);
    // An empty family means the application font, here at 13 px.
    setFont(PixelFont(QString(), 13));

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    // No margins or spacing, so the panels touch each other and the window edges.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    // Toolbar
    pnMenue = Named(new QWidget(central), "pnMenue");
    // 52 px is the 40 px buttons plus the 6 px top and bottom margins.
    pnMenue->setFixedHeight(52);
    auto *top = new QHBoxLayout(pnMenue);
    top->setContentsMargins(4, 6, 4, 6);
    ButtonOffnen = FlatButton(pnMenue, "ButtonOffnen", QStringLiteral("Datei laden vom Server  "),
                              ThemeIcon("document-open", QStyle::SP_DialogOpenButton));
    sbEdit = FlatButton(pnMenue, "sbEdit", QStringLiteral("Datei lokal sichern "), EditButtonIcon());
    edName = Named(new QLineEdit(pnMenue), "edName");
    edName->setMinimumSize(120, 30);
    edName->setFixedHeight(30);
    // placeModifiedMark relies on this alignment: it measures the name back from the field's right
    // edge.
    edName->setAlignment(Qt::AlignRight | Qt::AlignVCenter); // right-to-left reading order
    edName->setFont(PixelFont(QStringLiteral("Arial"), 19, true));
    SetInfoBackground(edName);
    edName->setToolTip(QStringLiteral("Programmname: Eingabetaste lädt das Programm"));
    // The filter field starts with "nc" as the program file extension.
    edFilter = Named(new QLineEdit(QStringLiteral("nc"), pnMenue), "edFilter");
    edFilter->setFixedSize(65, 30);
    edFilter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edFilter->setFont(PixelFont(QStringLiteral("Arial"), 19));
    edFilter->setToolTip(QStringLiteral("Dateiendung der Programme"));
    sbSave = FlatButton(pnMenue, "sbSave", QStringLiteral("Datei auf dem Server sichern "),
                        ThemeIcon("document-save", QStyle::SP_DialogSaveButton));
    sbPrint = FlatButton(pnMenue, "sbPrint", QStringLiteral("Datei Drucken"), PrintButtonIcon());
    sbExit = FlatButton(pnMenue, "sbExit", QStringLiteral("Programm Schließen"),
                        ThemeIcon("application-exit", QStyle::SP_DialogCloseButton));
    top->addWidget(ButtonOffnen);
    top->addWidget(sbEdit);
    // Only the name field has a stretch factor, so all spare toolbar width goes to it.
    top->addWidget(edName, 1);
    top->addWidget(edFilter);
    top->addWidget(sbSave);
    top->addWidget(sbPrint);
    top->addWidget(sbExit);
    column->addWidget(pnMenue);

    // Editor area: the NC editor, closed and silver until the first program is opened.
    Editor = Named(new TextFileEditor(central), "Editor");
    column->addWidget(Editor, 1);

    // Action bar
    pnAction = Named(new QWidget(central), "pnAction");
    // 47 px holds the 40 px buttons within the 3 px margins.
    pnAction->setFixedHeight(47);
    auto *bottom = new QHBoxLayout(pnAction);
    bottom->setContentsMargins(4, 3, 4, 3);
    sbSendFile = FlatButton(pnAction, "sbSendFile", QStringLiteral("Übertragung starten"), QIcon());
    ProgressBar = Named(new QProgressBar(pnAction), "ProgressBar");
    // A range of 0 to 100 with no text shown, so only the bar's length shows progress.
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setMinimumWidth(100);
    ProgressBar->setFixedHeight(32);
    ProgressBar->setToolTip(QStringLiteral("Fortschritt der Übertragung"));
    cbMaschine = Named(new QComboBox(pnAction), "cbMaschine");
    cbMaschine->setFixedSize(212, 32);
    cbMaschine->setFont(PixelFont(QString(), 19, true));
    SetInfoBackground(cbMaschine);
    cbMaschine->setToolTip(QStringLiteral("Maschine wählen; getippte Namen werden zu vorhandenen Maschinen "
                                          "ergänzt"));
    // ConnectHandlers listens to MachineList's UserChanged rather than to the combo box's own
    // signals.
    MachineList = new MachineListInput(cbMaschine); // sorted, capitals, completion
    sbStop = FlatButton(pnAction, "sbStop",
                        QStringLiteral("Stopp: laufende Übertragung abbrechen; sonst Anzeige leeren "
                                       "und Programm schließen"),
                        ThemeIcon("process-stop", QStyle::SP_BrowserStop));
    bottom->addWidget(sbSendFile);
    bottom->addWidget(ProgressBar, 1);
    bottom->addWidget(cbMaschine);
    bottom->addWidget(sbStop);
    column->addWidget(pnAction);

    // Status bar: panel 0 (mode, centred), 1 (activity), 2 (detail)
    Statusbar = Named(new QStatusBar(this), "Statusbar");
    Statusbar->setSizeGripEnabled(true);
    // 19 px of panel text plus 4 px for the sunken frames.
    Statusbar->setFixedHeight(19 + 4);
    // Panel 0 is 30 px wide and centred, panel 1 is 260 px, and panel 2 is up to 500 px.
    const int widths[3] = {30, 260, 500};
    for (int i = 0; i < 3; ++i) {
        auto *panel = new ElidedLabel(Statusbar); // a long path never widens the window
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setFixedWidth(widths[i]);
        if (i == 0)
            panel->setAlignment(Qt::AlignCenter);
        if (i == 2) // the last panel gives way when the window is narrower than all three
            panel->setMinimumWidth(0);
        // Stretch 1 lets panel 2 alone take up or give back width; with minimum 0 and maximum 500
        // it shrinks first when space runs short.
        Statusbar->addWidget(panel, i == 2 ? 1 : 0);
        // The handlers reach the panels through this index; ProgramFiles' file text goes to panel
        // 2.
        StatusPanels[i] = panel;
    }
    StatusPanels[2]->setMaximumWidth(500);
    LineIndicator = new PortIndicator(Statusbar);
    // As a permanent widget the indicator sits at the right end and is not covered by temporary
    // status messages.
    Statusbar->addPermanentWidget(LineIndicator);
    setStatusBar(Statusbar);
}

// Builds the menus with three small helpers. Each action is stored in a member, and
// ConnectHandlers later attaches those members to their handlers.
void TMainApp::BuildMainMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    auto menu = [&](const char *name, const QString &caption) {
        QMenu *m = bar->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    // The default empty key sequence means the item gets no shortcut.
    auto item = [&](QMenu *m, const char *name, const QString &caption, const QKeySequence &keys = {}) {
        QAction *a = m->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(keys);
        return a;
    };
    auto check = [&](QAction *a, bool checked) {
        a->setCheckable(true);
        a->setChecked(checked);
        return a;
    };

    mmDatei = menu("mmDatei", QStringLiteral("&Datei"));
    smErstellen = item(mmDatei, "smErstellen", QStringLiteral("&Erstellen"));
    smLaden = item(mmDatei, "smLaden", QStringLiteral("&Laden  "));
    smSichern = item(mmDatei, "smSichern", QStringLiteral("&Speichern"));
    mmDatei->addSeparator();
    // The caption shows F1 only as text and sets no shortcut; the key arrives through HotKeyMgr's
    // hotKeyPressed.
    smSenden = item(mmDatei, "smSenden", QStringLiteral("S&tanzen    F1")); // F1 is a hot key only
    smDrucken = item(mmDatei, "smDrucken", QStringLiteral("&Drucken"));
    mmDatei->addSeparator();
    Einfgen1 = item(mmDatei, "Einfgen1", QStringLiteral("E&infügen"));
    mDelFile = item(mmDatei, "mDelFile", QStringLiteral("Lösc&hen"));
    mmDatei->addSeparator();
    smLogbuch = item(mmDatei, "smLogbuch", QStringLiteral("Log&buch anzeigen"));

    mEditorRoot = menu("mEditorRoot", QStringLiteral("&Bearbeiten"));
    smRueckgaengig = item(mEditorRoot, "smRueckgaengig", QStringLiteral("&Rückgängig"), QKeySequence::Undo);
    smWiederherstellen =
        item(mEditorRoot, "smWiederherstellen", QStringLiteral("&Wiederherstellen"), Qt::CTRL | Qt::Key_Y);
    // Undo and redo start disabled; the editor's undoAvailable and redoAvailable signals switch
    // them on later.
    smRueckgaengig->setEnabled(false);
    smWiederherstellen->setEnabled(false);
    mEditorRoot->addSeparator();
    smSortieren = item(mEditorRoot, "smSortieren", QStringLiteral("&Satznummern erneuern"), Qt::Key_F2);
    CleearSpace = item(mEditorRoot, "CleearSpace", QStringLiteral("&Leerzeichen entfernen"));
    CleearSpace->setEnabled(false);
    mEditorRoot->addSeparator();
    // Starting states: rules on, line numbers off, highlighting on; backups start off and the
    // simple browser on. ApplyEditorOptions passes the first four to the editor.
    smLinien = check(item(mEditorRoot, "smLinien", QStringLiteral("L&inien zeichnen")), true);
    smZeilennummer =
        check(item(mEditorRoot, "smZeilennummer", QStringLiteral("&Zeilennummer anzeigen")), false);
    smSyntax = check(item(mEditorRoot, "smSyntax", QStringLiteral("S&yntaxhervorhebung")), true);
    mEditorRoot->addSeparator();
    mToClipport = item(mEditorRoot, "mToClipport", QStringLiteral("Zeilen &kopieren"), Qt::CTRL | Qt::Key_C);
    smPaste = item(mEditorRoot, "smPaste", QStringLiteral("Zeilen ei&nfügen"), Qt::CTRL | Qt::Key_V);
    mEditorRoot->addSeparator();
    smBackup = check(item(mEditorRoot, "smBackup", QStringLiteral("Sicherung &erstellen")), false);

    mmBearbeiten = menu("mmBearbeiten", QStringLiteral("&Suchen"));
    Suchen = item(mmBearbeiten, "Suchen", QStringLiteral("&Suchen .."), Qt::CTRL | Qt::Key_F);
    // mEditorRootClick enables this item only when there is text in the editor and a search word
    // in the find dialog.
    SucheWeiter = item(mmBearbeiten, "SucheWeiter", QStringLiteral("&Weiter suchen"), Qt::Key_F3);
    Ersetzen = item(mmBearbeiten, "Ersetzen", QStringLiteral("&Ersetzen"), Qt::CTRL | Qt::Key_R);
    mmBearbeiten->addSeparator();
    smGeheZuZeile =
        item(mmBearbeiten, "smGeheZuZeile", QStringLiteral("&Gehe zu Zeile .."), Qt::CTRL | Qt::Key_G);

    mmMaschine = menu("mmMaschine", QStringLiteral("&Maschine"));
    smNewMaschine = item(mmMaschine, "smNewMaschine", QStringLiteral("&Definieren"));
    Entfernen1 = item(mmMaschine, "Entfernen1", QStringLiteral("&Entfernen"));

    mSchnittstelleRoot = menu("mSchnittstelleRoot", QStringLiteral("&Einstellungen"));
    Protocoll = item(mSchnittstelleRoot, "Protocoll", QStringLiteral("&Protokoll .."));
    mSchnittstelleRoot->addSeparator();
    DlgComSetup = item(mSchnittstelleRoot, "DlgComSetup", QStringLiteral("&Schnittstelle .."));
    mSchnittstelleRoot->addSeparator();
    smProgramm = item(mSchnittstelleRoot, "smProgramm", QStringLiteral("P&rogramm .."));
    mBrowser = check(item(mSchnittstelleRoot, "mBrowser", QStringLiteral("Einfacher &Browser")), true);

    Info1 = menu("Info1", QStringLiteral("&Info"));
    Version1 = item(Info1, "Version1", QStringLiteral("&Version"));

    // F10 opens the menu bar at its first menu, as in other desktop programs.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // Making the first menu's action active opens the Datei menu, so the user can go on with the
    // arrow keys.
    connect(menuKey, &QShortcut::activated, this,
            [this] { menuBar()->setActiveAction(mmDatei->menuAction()); });
}

// Connects the members built by BuildLayout and BuildMainMenu, and also uses MachineList,
// StatusRefresh and HotKeyMgr. All of these have to exist before this runs.
void TMainApp::ConnectHandlers()
{
    // toolbar and action bar
    connect(ButtonOffnen, &QToolButton::clicked, this, &TMainApp::ButtonOffnenClick);
    connect(sbEdit, &QToolButton::clicked, this, &TMainApp::sbEditClick);
    connect(edName, &QLineEdit::textChanged, this, &TMainApp::edNameChange);
    // Return in the name field loads the program just as the open button does.
    connect(edName, &QLineEdit::returnPressed, this, &TMainApp::ButtonOffnenClick);
    connect(edFilter, &QLineEdit::textChanged, this, &TMainApp::edFilterChange);
    connect(sbSave, &QToolButton::clicked, this, &TMainApp::sbSaveClick);
    sbSave->setShortcut(QKeySequence::Save); // Ctrl+S stores as the button does
    connect(sbPrint, &QToolButton::clicked, this, &TMainApp::sbPrintClick);
    connect(sbExit, &QToolButton::clicked, this, &TMainApp::sbExitClick);
    connect(sbSendFile, &QToolButton::clicked, this, &TMainApp::sbSendFileClick);
    connect(sbStop, &QToolButton::clicked, this, &TMainApp::sbStopClick);
    // Only the user's changes reach cbMaschineChange: a choice from the list or typing.
    // Text set by the program (start, window-state store, definition) does not.
    connect(MachineList, &MachineListInput::UserChanged, this, &TMainApp::cbMaschineChange);

    // menu "Datei"
    connect(smErstellen, &QAction::triggered, this, &TMainApp::smErstellenClick);
    // The Laden menu item and the open button share one handler.
    connect(smLaden, &QAction::triggered, this, &TMainApp::ButtonOffnenClick);
    connect(smSichern, &QAction::triggered, this, &TMainApp::sbSichernClick);
    connect(smSenden, &QAction::triggered, this, &TMainApp::smSendenClick);
    connect(mDelFile, &QAction::triggered, this, &TMainApp::mDelFileClick);
    connect(smLogbuch, &QAction::triggered, this, &TMainApp::smLogbuchClick);
    // menu "Bearbeiten"
    connect(mEditorRoot, &QMenu::aboutToShow, this, &TMainApp::mEditorRootClick);
    connect(smSortieren, &QAction::triggered, this, &TMainApp::smSortierenClick);
    connect(smLinien, &QAction::triggered, this, &TMainApp::smLinienClick);
    connect(smZeilennummer, &QAction::triggered, this, &TMainApp::smZeilennummerClick);
    connect(smSyntax, &QAction::triggered, this, &TMainApp::smSyntaxClick);
    // Undo, redo and go-to-line go straight to the editor, with no handler in between.
    connect(smRueckgaengig, &QAction::triggered, Editor, &TextFileEditor::undo);
    connect(smWiederherstellen, &QAction::triggered, Editor, &TextFileEditor::redo);
    connect(Editor, &TextFileEditor::undoAvailable, smRueckgaengig, &QAction::setEnabled);
    connect(Editor, &TextFileEditor::redoAvailable, smWiederherstellen, &QAction::setEnabled);
    connect(mToClipport, &QAction::triggered, this, &TMainApp::mToClipportClick);
    connect(smPaste, &QAction::triggered, this, &TMainApp::smPasteClick);
    connect(smBackup, &QAction::triggered, this, &TMainApp::smBackupClick);
    // menu "Suchen"
    connect(Suchen, &QAction::triggered, this, &TMainApp::SuchenClick);
    connect(SucheWeiter, &QAction::triggered, this, &TMainApp::SucheWeiterClick);
    connect(Ersetzen, &QAction::triggered, this, &TMainApp::ErsetzenClick);
    connect(smGeheZuZeile, &QAction::triggered, Editor, &TextFileEditor::goToLine);
    // menu "Maschine"
    connect(smNewMaschine, &QAction::triggered, this, &TMainApp::smNewMaschineClick);
    connect(Entfernen1, &QAction::triggered, this, &TMainApp::Entfernen1Click);
    // mmMaschineClick runs each time the Maschine menu is about to open.
    connect(mmMaschine, &QMenu::aboutToShow, this, &TMainApp::mmMaschineClick);
    // menu "Einstellungen"
    connect(Protocoll, &QAction::triggered, this, &TMainApp::ProtocollClick);
    connect(DlgComSetup, &QAction::triggered, this, &TMainApp::DlgComSetupClick);
    connect(smProgramm, &QAction::triggered, this, &TMainApp::smProgrammClick);
    connect(mBrowser, &QAction::triggered, this, &TMainApp::mBrowserClick);
    // menu "Info"
    connect(Version1, &QAction::triggered, this, &TMainApp::Version1Click);

    // timers and hot keys
    connect(&StatusRefresh, &QTimer::timeout, this, &TMainApp::ShowStatusTexts);
    // Global hot keys such as F1 reach the window through this one slot.
    connect(HotKeyMgr, &GlobalHotKeys::hotKeyPressed, this, &TMainApp::HotKeyMGrHotKeyPressed);
}
