// The controls and the main menu of the main window, and the connections to their handlers.

#include "app/MainWindow.h"

#include "app/ElidedLabel.h"
#include "app/MachineListInput.h"
#include "app/PortIndicator.h"
#include "app/ToolButtonPictures.h"
#include "editing/gui/TextFileEditor.h"
#include "editing/gui/ToolpathView.h"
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
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor Navy(0x00, 0x00, 0x80);

QFont PixelFont(const QString &family, int pixelSize, bool bold = false)
{
    QFont font = QApplication::font();
    if (!family.isEmpty())
        font.setFamilies({family, font.family()});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

template <typename T> T *Named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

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

QIcon ThemeIcon(const char *name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QLatin1String(name), QApplication::style()->standardIcon(fallback));
}

void SetInfoBackground(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, Navy);
    widget->setPalette(palette);
}

} // namespace

void MainWindow::buildLayout()
{
    resize(748, 553);
    QPalette navyText = palette();
    navyText.setColor(QPalette::WindowText, Navy);
    navyText.setColor(QPalette::Text, Navy);
    navyText.setColor(QPalette::ButtonText, Navy);
    setPalette(navyText);
    setFont(PixelFont(QString(), 13));

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    // Toolbar
    m_toolBar = Named(new QWidget(central), "toolBar");
    m_toolBar->setFixedHeight(52);
    auto *top = new QHBoxLayout(m_toolBar);
    top->setContentsMargins(4, 6, 4, 6);
    m_openButton = FlatButton(m_toolBar, "openButton", QStringLiteral("Datei laden vom Server  "),
                              ThemeIcon("document-open", QStyle::SP_DialogOpenButton));
    m_editButton = FlatButton(m_toolBar, "editButton", EditButtonHints[0], editButtonIcon());
    m_programNameEdit = Named(new QLineEdit(m_toolBar), "programNameEdit");
    m_programNameEdit->setMinimumSize(120, 30);
    m_programNameEdit->setFixedHeight(30);
    m_programNameEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter); // right-to-left reading order
    m_programNameEdit->setFont(PixelFont(QStringLiteral("Arial"), 19, true));
    SetInfoBackground(m_programNameEdit);
    m_programNameEdit->setToolTip(QStringLiteral("Programmname: Eingabetaste lädt das Programm"));
    m_extensionEdit = Named(new QLineEdit(QStringLiteral("nc"), m_toolBar), "extensionEdit");
    m_extensionEdit->setFixedSize(65, 30);
    m_extensionEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_extensionEdit->setFont(PixelFont(QStringLiteral("Arial"), 19));
    m_extensionEdit->setToolTip(QStringLiteral("Dateiendung der Programme"));
    m_storeButton = FlatButton(m_toolBar, "storeButton", QStringLiteral("Datei auf dem Server sichern "),
                               ThemeIcon("document-save", QStyle::SP_DialogSaveButton));
    m_printButton = FlatButton(m_toolBar, "printButton", QStringLiteral("Datei Drucken"), printButtonIcon());
    m_toolpathButton =
        FlatButton(m_toolBar, "toolpathButton", QStringLiteral("Werkzeugweg anzeigen"), toolpathButtonIcon());
    m_toolpathButton->setCheckable(true);
    m_exitButton = FlatButton(m_toolBar, "exitButton", QStringLiteral("Programm Schließen"),
                              ThemeIcon("application-exit", QStyle::SP_DialogCloseButton));
    top->addWidget(m_openButton);
    top->addWidget(m_editButton);
    top->addWidget(m_programNameEdit, 1);
    top->addWidget(m_extensionEdit);
    top->addWidget(m_storeButton);
    top->addWidget(m_printButton);
    top->addWidget(m_toolpathButton);
    top->addWidget(m_exitButton);
    column->addWidget(m_toolBar);

    // Editor area: the NC editor, closed and silver until the first program is opened, and
    // the toolpath of its program beside it while "Werkzeugweg" is checked.
    m_editorSplitter = Named(new QSplitter(Qt::Horizontal, central), "editorSplitter");
    m_editorSplitter->setChildrenCollapsible(false);
    m_editor = Named(new TextFileEditor(m_editorSplitter), "editor");
    m_toolpathView = Named(new ToolpathView(m_editorSplitter), "toolpathView");
    m_toolpathView->hide();
    m_toolpathView->setDocument(&m_editor->document());
    m_editorSplitter->addWidget(m_editor);
    m_editorSplitter->addWidget(m_toolpathView);
    m_editorSplitter->setStretchFactor(0, 1);
    m_editorSplitter->setStretchFactor(1, 1);
    column->addWidget(m_editorSplitter, 1);

    // Action bar
    m_actionBar = Named(new QWidget(central), "actionBar");
    m_actionBar->setFixedHeight(47);
    auto *bottom = new QHBoxLayout(m_actionBar);
    bottom->setContentsMargins(4, 3, 4, 3);
    m_sendButton = FlatButton(m_actionBar, "sendButton", QStringLiteral("Übertragung starten"), QIcon());
    m_progressBar = Named(new QProgressBar(m_actionBar), "progressBar");
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_progressBar->setMinimumWidth(100);
    m_progressBar->setFixedHeight(32);
    m_progressBar->setToolTip(QStringLiteral("Fortschritt der Übertragung"));
    m_machineCombo = Named(new QComboBox(m_actionBar), "machineCombo");
    m_machineCombo->setFixedSize(212, 32);
    m_machineCombo->setFont(PixelFont(QString(), 19, true));
    SetInfoBackground(m_machineCombo);
    m_machineCombo->setToolTip(
        QStringLiteral("Maschine wählen; getippte Namen werden zu vorhandenen Maschinen "
                       "ergänzt"));
    m_machineList = new MachineListInput(m_machineCombo); // sorted, capitals, completion
    m_stopButton = FlatButton(m_actionBar, "stopButton",
                              QStringLiteral("Stopp: laufende Übertragung abbrechen; sonst Anzeige leeren "
                                             "und Programm schließen"),
                              ThemeIcon("process-stop", QStyle::SP_BrowserStop));
    bottom->addWidget(m_sendButton);
    bottom->addWidget(m_progressBar, 1);
    bottom->addWidget(m_machineCombo);
    bottom->addWidget(m_stopButton);
    column->addWidget(m_actionBar);

    // Status bar: panel 0 (mode, centred), 1 (activity), 2 (detail)
    m_statusBar = Named(new QStatusBar(this), "statusBar");
    m_statusBar->setSizeGripEnabled(true);
    m_statusBar->setFixedHeight(19 + 4);
    const int widths[3] = {30, 260, 500};
    for (int i = 0; i < 3; ++i) {
        auto *panel = new ElidedLabel(m_statusBar); // a long path never widens the window
        panel->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setFixedWidth(widths[i]);
        if (i == 0)
            panel->setAlignment(Qt::AlignCenter);
        if (i == 2) // the last panel gives way when the window is narrower than all three
            panel->setMinimumWidth(0);
        m_statusBar->addWidget(panel, i == 2 ? 1 : 0);
        m_statusPanels[i] = panel;
    }
    m_statusPanels[2]->setMaximumWidth(500);
    // Whether the program shown may be edited, and the key that changes it.
    m_editStateLabel = Named(new QLabel(m_statusBar), "editStateLabel");
    m_editStateLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_editStateLabel->setAlignment(Qt::AlignCenter);
    m_editStateLabel->setFixedWidth(
        m_editStateLabel->fontMetrics().horizontalAdvance(ReadOnlyMark + QStringLiteral("  ")));
    m_editStateLabel->hide();
    m_statusBar->addPermanentWidget(m_editStateLabel);
    // How the program shown is encoded in its file, and written back.
    m_encodingLabel = Named(new QLabel(m_statusBar), "encodingLabel");
    m_encodingLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_encodingLabel->setAlignment(Qt::AlignCenter);
    m_encodingLabel->setFixedWidth(
        m_encodingLabel->fontMetrics().horizontalAdvance(QStringLiteral("ANSI 1252  ")));
    m_encodingLabel->hide();
    m_statusBar->addPermanentWidget(m_encodingLabel);
    m_portIndicator = new PortIndicator(m_statusBar);
    m_statusBar->addPermanentWidget(m_portIndicator);
    setStatusBar(m_statusBar);
}

void MainWindow::buildMainMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("mainMenu"));

    auto menu = [&](const char *name, const QString &caption) {
        QMenu *m = bar->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        return m;
    };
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

    m_fileMenu = menu("fileMenu", QStringLiteral("&Datei"));
    m_newProgramAction = item(m_fileMenu, "newProgramAction", QStringLiteral("&Erstellen"));
    m_openAction = item(m_fileMenu, "openAction", QStringLiteral("&Laden  "));
    m_saveAsAction = item(m_fileMenu, "saveAsAction", QStringLiteral("&Speichern"));
    m_saveInPlaceAction =
        item(m_fileMenu, "saveInPlaceAction", QStringLiteral("Si&chern"), QKeySequence::Save);
    m_fileMenu->addSeparator();
    m_sendAction = item(m_fileMenu, "sendAction", QStringLiteral("S&tanzen    F1")); // F1 is a hot key only
    m_sendFromLineAction = item(m_fileMenu, "sendFromLineAction", QStringLiteral("Senden &ab Zeile …"));
    m_sendFromBlockAction = item(m_fileMenu, "sendFromBlockAction", QStringLiteral("Senden ab Sat&z …"));
    m_printAction = item(m_fileMenu, "printAction", QStringLiteral("&Drucken"));
    m_fileMenu->addSeparator();
    m_insertAction = item(m_fileMenu, "insertAction", QStringLiteral("E&infügen"));
    m_deleteAction = item(m_fileMenu, "deleteAction", QStringLiteral("Lösc&hen"));
    m_versionsAction = item(m_fileMenu, "versionsAction", QStringLiteral("&Versionen …"));
    m_fileMenu->addSeparator();
    m_logbookAction = item(m_fileMenu, "logbookAction", QStringLiteral("Log&buch anzeigen"));

    m_editMenu = menu("editMenu", QStringLiteral("&Bearbeiten"));
    m_undoAction = item(m_editMenu, "undoAction", QStringLiteral("&Rückgängig"), QKeySequence::Undo);
    m_redoAction = item(m_editMenu, "redoAction", QStringLiteral("&Wiederherstellen"), Qt::CTRL | Qt::Key_Y);
    m_undoAction->setEnabled(false);
    m_redoAction->setEnabled(false);
    m_editMenu->addSeparator();
    m_renumberAction =
        item(m_editMenu, "renumberAction", QStringLiteral("&Satznummern erneuern"), Qt::Key_F2);
    m_removeBlanksAction = item(m_editMenu, "removeBlanksAction", QStringLiteral("&Leerzeichen entfernen"));
    m_removeBlanksAction->setEnabled(false);
    m_editMenu->addSeparator();
    m_editingAction = check(
        item(m_editMenu, "editingAction", QStringLiteral("Bearbeiten &freigeben"), Qt::CTRL | Qt::Key_E),
        false);
    m_editingAction->setEnabled(false);
    m_editMenu->addSeparator();
    m_showRulesAction = check(item(m_editMenu, "showRulesAction", QStringLiteral("L&inien zeichnen")), true);
    m_showLineNumbersAction =
        check(item(m_editMenu, "showLineNumbersAction", QStringLiteral("&Zeilennummer anzeigen")), false);
    m_syntaxHighlightingAction =
        check(item(m_editMenu, "syntaxHighlightingAction", QStringLiteral("S&yntaxhervorhebung")), true);
    m_editMenu->addSeparator();
    m_copyLinesAction =
        item(m_editMenu, "copyLinesAction", QStringLiteral("Zeilen &kopieren"), Qt::CTRL | Qt::Key_C);
    m_pasteLinesAction =
        item(m_editMenu, "pasteLinesAction", QStringLiteral("Zeilen ei&nfügen"), Qt::CTRL | Qt::Key_V);
    m_editMenu->addSeparator();
    m_makeBackupAction =
        check(item(m_editMenu, "makeBackupAction", QStringLiteral("Sicherung &erstellen")), false);
    m_editMenu->addSeparator();
    m_toolpathAction = check(item(m_editMenu, "toolpathAction", QStringLiteral("Werkzeugwe&g")), false);

    m_searchMenu = menu("searchMenu", QStringLiteral("&Suchen"));
    m_findAction = item(m_searchMenu, "findAction", QStringLiteral("&Suchen .."), Qt::CTRL | Qt::Key_F);
    m_findNextAction = item(m_searchMenu, "findNextAction", QStringLiteral("&Weiter suchen"), Qt::Key_F3);
    m_replaceAction = item(m_searchMenu, "replaceAction", QStringLiteral("&Ersetzen"), Qt::CTRL | Qt::Key_R);
    m_searchMenu->addSeparator();
    m_goToLineAction =
        item(m_searchMenu, "goToLineAction", QStringLiteral("&Gehe zu Zeile .."), Qt::CTRL | Qt::Key_G);

    m_machineMenu = menu("machineMenu", QStringLiteral("&Maschine"));
    m_defineMachineAction = item(m_machineMenu, "defineMachineAction", QStringLiteral("&Definieren"));
    m_removeMachineAction = item(m_machineMenu, "removeMachineAction", QStringLiteral("&Entfernen"));
    m_machineMenu->addSeparator();
    m_machineOverviewAction = item(m_machineMenu, "machineOverviewAction", QStringLiteral("&Maschinen"));
    m_lineMonitorAction = item(m_machineMenu, "lineMonitorAction", QStringLiteral("&Leitungsmonitor"));

    m_settingsMenu = menu("settingsMenu", QStringLiteral("&Einstellungen"));
    m_transferSettingsAction =
        item(m_settingsMenu, "transferSettingsAction", QStringLiteral("&Protokoll .."));
    m_settingsMenu->addSeparator();
    m_serialSettingsAction =
        item(m_settingsMenu, "serialSettingsAction", QStringLiteral("&Schnittstelle .."));
    m_settingsMenu->addSeparator();
    m_renumberSettingsAction = item(m_settingsMenu, "renumberSettingsAction", QStringLiteral("P&rogramm .."));
    m_simpleBrowserAction =
        check(item(m_settingsMenu, "simpleBrowserAction", QStringLiteral("Einfacher &Browser")), true);

    m_infoMenu = menu("infoMenu", QStringLiteral("&Info"));
    m_aboutAction = item(m_infoMenu, "aboutAction", QStringLiteral("&Version"));

    // F10 opens the menu bar at its first menu, as in other desktop programs.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this,
            [this] { menuBar()->setActiveAction(m_fileMenu->menuAction()); });
}

void MainWindow::connectHandlers()
{
    // toolbar and action bar
    connect(m_openButton, &QToolButton::clicked, this, &MainWindow::openNamedProgram);
    connect(m_programNameEdit, &QLineEdit::textChanged, this, &MainWindow::onProgramNameEdited);
    connect(m_programNameEdit, &QLineEdit::returnPressed, this, &MainWindow::openNamedProgram);
    connect(m_printButton, &QToolButton::clicked, this, &MainWindow::printProgram);
    connect(m_exitButton, &QToolButton::clicked, this, &MainWindow::exitProgram);
    connect(m_sendButton, &QToolButton::clicked, this, &MainWindow::sendProgram);
    connect(m_stopButton, &QToolButton::clicked, this, &MainWindow::stopOrClear);
    // Only the user's changes reach switchMachine: a choice from the list or typing.
    // Text set by the program (start, window-state store, definition) does not.
    connect(m_machineList, &MachineListInput::userChanged, this, &MainWindow::switchMachine);
    connect(m_machineCombo->lineEdit(), &QLineEdit::editingFinished, this, &MainWindow::showMachineInUse);

    // menu "Datei"
    connect(m_openAction, &QAction::triggered, this, &MainWindow::openNamedProgram);
    connect(m_sendAction, &QAction::triggered, this, &MainWindow::sendProgramUnlessSending);
    connect(m_sendFromLineAction, &QAction::triggered, this, &MainWindow::sendFromLine);
    connect(m_sendFromBlockAction, &QAction::triggered, this, &MainWindow::sendFromBlock);
    connect(m_logbookAction, &QAction::triggered, this, &MainWindow::showLogbook);
    // menu "Bearbeiten"
    connect(m_editMenu, &QMenu::aboutToShow, this, &MainWindow::updateFindNextAction);
    connect(m_renumberAction, &QAction::triggered, this, &MainWindow::renumberProgram);
    connect(m_showRulesAction, &QAction::triggered, this, &MainWindow::applyShowRules);
    connect(m_showLineNumbersAction, &QAction::triggered, this, &MainWindow::applyShowLineNumbers);
    connect(m_syntaxHighlightingAction, &QAction::triggered, this, &MainWindow::applySyntaxHighlighting);
    connect(m_undoAction, &QAction::triggered, m_editor, &TextFileEditor::undo);
    connect(m_redoAction, &QAction::triggered, m_editor, &TextFileEditor::redo);
    connect(m_editor, &TextFileEditor::undoAvailable, m_undoAction, &QAction::setEnabled);
    connect(m_editor, &TextFileEditor::redoAvailable, m_redoAction, &QAction::setEnabled);
    connect(m_makeBackupAction, &QAction::triggered, this, &MainWindow::applyMakeBackup);
    // "Werkzeugweg": toggled also when the stored window options are restored. The view
    // follows the editor's text and caret, and a click in it moves the caret.
    connect(m_toolpathAction, &QAction::toggled, m_toolpathView, &QWidget::setVisible);
    connect(m_toolpathAction, &QAction::toggled, m_toolpathButton, &QToolButton::setChecked);
    connect(m_toolpathButton, &QToolButton::clicked, m_toolpathAction, &QAction::setChecked);
    connect(m_editor, &TextFileEditor::contentChanged, m_toolpathView, &ToolpathView::programChanged);
    connect(m_editor, &TextFileEditor::caretLineChanged, m_toolpathView, &ToolpathView::setCurrentLine);
    connect(m_toolpathView, &ToolpathView::lineChosen, m_editor, &TextFileEditor::setCaretLine);
    // menu "findAction"
    connect(m_findAction, &QAction::triggered, this, &MainWindow::find);
    connect(m_findNextAction, &QAction::triggered, this, &MainWindow::findNext);
    connect(m_replaceAction, &QAction::triggered, this, &MainWindow::replace);
    connect(m_goToLineAction, &QAction::triggered, m_editor, &TextFileEditor::goToLine);
    // menu "Maschine"
    connect(m_defineMachineAction, &QAction::triggered, this, &MainWindow::askForNewMachine);
    connect(m_removeMachineAction, &QAction::triggered, this, &MainWindow::removeMachine);
    connect(m_machineMenu, &QMenu::aboutToShow, this, &MainWindow::updateMachineMenu);
    connect(m_machineOverviewAction, &QAction::triggered, this, &MainWindow::showMachineOverview);
    connect(m_lineMonitorAction, &QAction::triggered, this, &MainWindow::showLineMonitor);
    // menu "Einstellungen"
    connect(m_transferSettingsAction, &QAction::triggered, this, &MainWindow::editTransferSettings);
    connect(m_serialSettingsAction, &QAction::triggered, this, &MainWindow::editSerialSettings);
    connect(m_renumberSettingsAction, &QAction::triggered, this, &MainWindow::editRenumberSettings);
    connect(m_simpleBrowserAction, &QAction::triggered, this, &MainWindow::applySimpleBrowser);
    // menu "Info"
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::showAbout);

    // timers and hot keys
    connect(&m_statusRefresh, &QTimer::timeout, this, &MainWindow::showStatusTexts);
    m_sendProgressRefresh.setInterval(1000);
    connect(&m_sendProgressRefresh, &QTimer::timeout, this, &MainWindow::showSendProgress);
    connect(m_hotKeys, &GlobalHotKeys::hotKeyPressed, this, &MainWindow::onHotKey);
}
