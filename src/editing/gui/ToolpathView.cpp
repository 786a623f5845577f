/*
 * Hosts the toolpath canvas with view and fit buttons, a problem list and a status label, and
 * keeps the picture in step with the edited document. An edit restarts a pause timer; when it
 * fires, interpretNow copies the text and interprets it on a worker thread, cancelling the
 * previous run through a shared flag and discarding its result by a generation number.
 * showToolpath passes the result to the canvas, fills the problem list, reapplies the current line
 * and refreshes the status. Clicks on moves or problems become lineChosen signals, and the
 * canvas's view changes check the matching button.
 */
#include "editing/gui/ToolpathView.h"

#include "editing/TextDocument.h"
#include "editing/ToolpathInterpreter.h"
#include "editing/gui/ToolpathCanvas.h"

#include <QButtonGroup>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// The pause after an edit before the program is interpreted again.
constexpr int PauseMs = 400;

// The text as the interpreter reads it: every line with a line end.
QByteArray programText(const TextDocument &document)
{
    QByteArray text;
    text.reserve(qsizetype(document.textSize()));
    for (int i = 0; i < document.lineCount(); ++i) {
        // Every line gets '\n', the last one too, so the interpreter sees each line ended.
        text.append(document.lineBytes(i));
        text.append('\n');
    }
    return text;
}

QString hoursMinutesSeconds(double seconds)
{
    // Rounds to the nearest second before splitting: 3725.6 s becomes 3726, shown as "1:02:06";
    // hours are not wrapped, so 30 hours show as 30.
    const qint64 whole = qint64(seconds + 0.5);
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600)
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

ToolpathView::ToolpathView(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    m_viewButtons = new QButtonGroup(this);
    // Each button's group id is its View value, so idClicked can cast the id back and markView can
    // find the button by view.
    const struct
    {
        const char *name;
        QString text;
        ToolpathCamera::View view;
    } views[] = {
        {"topViewButton", QStringLiteral("Draufsicht XY"), ToolpathCamera::View::Top},
        {"frontViewButton", QStringLiteral("Vorderansicht XZ"), ToolpathCamera::View::Front},
        {"sideViewButton", QStringLiteral("Seitenansicht YZ"), ToolpathCamera::View::Side},
        {"freeViewButton", QStringLiteral("3D"), ToolpathCamera::View::Free},
    };
    for (const auto &view : views) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(view.name));
        button->setText(view.text);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        m_viewButtons->addButton(button, int(view.view));
        row->addWidget(button);
    }
    // Matches the camera, which starts in the top view.
    m_viewButtons->button(int(ToolpathCamera::View::Top))->setChecked(true);
    m_fitButton = new QToolButton(this);
    m_fitButton->setObjectName(QStringLiteral("fitButton"));
    m_fitButton->setText(QStringLiteral("Einpassen"));
    m_fitButton->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_fitButton);
    row->addStretch(1);
    column->addLayout(row);

    m_canvas = new ToolpathCanvas(this);
    m_canvas->setObjectName(QStringLiteral("toolpathCanvas"));
    m_canvas->setToolTip(
        QStringLiteral("Ziehen: drehen · Mausrad: zoomen · Mittlere Taste oder Umschalt+Ziehen: "
                       "verschieben · Klick: Satz im Editor zeigen"));
    column->addWidget(m_canvas, 1);

    m_problemList = new QListWidget(this);
    m_problemList->setObjectName(QStringLiteral("toolpathProblemList"));
    // Shown only once showToolpath finds problems.
    m_problemList->hide();
    column->addWidget(m_problemList);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("toolpathStatusLabel"));
    m_statusLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statusLabel->setWordWrap(true);
    column->addWidget(m_statusLabel);

    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, &ToolpathView::interpretNow);
    connect(m_viewButtons, &QButtonGroup::idClicked, this,
            [this](int id) { m_canvas->showView(ToolpathCamera::View(id)); });
    connect(m_fitButton, &QToolButton::clicked, m_canvas, &ToolpathCanvas::fitToolpath);
    connect(m_canvas, &ToolpathCanvas::viewChanged, this, &ToolpathView::markView);
    connect(m_canvas, &ToolpathCanvas::moveClicked, this, &ToolpathView::chooseMove);
    connect(m_problemList, &QListWidget::itemClicked, this, &ToolpathView::chooseProblem);
    showStatus();
}

ToolpathView::~ToolpathView()
{
    // Only tells a running worker to stop early; the worker holds its own reference to the flag,
    // so the flag outlives this view.
    if (m_cancel)
        m_cancel->store(true);
}

void ToolpathView::setDocument(const TextDocument *document)
{
    m_document = document;
    programChanged();
}

const Toolpath &ToolpathView::toolpath() const
{
    static const Toolpath Empty;
    return m_path ? *m_path : Empty;
}

void ToolpathView::programChanged()
{
    // While hidden, edits only mark the path stale; showEvent interprets once when the view
    // appears.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    // Restarting means each edit within the pause postpones the run, so only the last of a burst
    // of edits is interpreted.
    m_pause.start();
}

void ToolpathView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale || !m_path)
        interpretNow();
}

void ToolpathView::interpretNow()
{
    // Stopped so a direct call is not followed by another run when the pause expires.
    m_pause.stop();
    m_stale = false;
    if (!m_document)
        return;
    if (m_cancel)
        m_cancel->store(true); // an older text: its picture is not wanted any more
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    // The finished handler shows a result only if no newer run has started since, however late the
    // older one finishes.
    const int generation = ++m_generation;
    // Counts runs not yet finished, cancelled ones included, for the status text.
    ++m_running;
    showStatus();
    auto *watcher = new QFutureWatcher<Toolpath>(this);
    connect(watcher, &QFutureWatcher<Toolpath>::finished, this, [this, watcher, generation] {
        // deleteLater because the watcher is still inside its own signal.
        watcher->deleteLater();
        --m_running;
        if (generation == m_generation)
            showToolpath(std::make_shared<const Toolpath>(watcher->future().takeResult()));
    });
    // The init-capture calls programText here on the GUI thread, so the worker gets its own copy
    // of the text and never reads the document.
    watcher->setFuture(QtConcurrent::run([text = programText(*m_document), cancel] {
        return ToolpathInterpreter::interpret(text, ToolpathSettings{}, cancel.get());
    }));
}

void ToolpathView::showToolpath(std::shared_ptr<const Toolpath> path)
{
    m_path = std::move(path);
    m_canvas->setToolpath(m_path);
    m_problemList->clear();
    for (const ToolpathProblem &problem : m_path->problems) {
        auto *item =
            new QListWidgetItem(QStringLiteral("Zeile %1: %2").arg(problem.line + 1).arg(problem.text));
        item->setData(Qt::UserRole, problem.line);
        m_problemList->addItem(item);
    }
    if (m_path->droppedProblems > 0)
        m_problemList->addItem(QStringLiteral("… und %1 weitere").arg(m_path->droppedProblems));
    // Up to four problems at a time; a scroll bar for more.
    const int rows = std::min(4, m_problemList->count());
    if (rows > 0)
        m_problemList->setFixedHeight(rows * m_problemList->sizeHintForRow(0) +
                                      2 * m_problemList->frameWidth() + 2);
    m_problemList->setVisible(rows > 0);
    const int line = m_currentLine;
    // Reset so setCurrentLine does not return early and looks the line's moves up in the new path.
    m_currentLine = -1;
    setCurrentLine(line);
    showStatus();
    emit toolpathShown();
}

void ToolpathView::setCurrentLine(int line)
{
    if (line == m_currentLine)
        return;
    m_currentLine = line;
    const auto [first, end] = toolpath().movesOfLine(line);
    m_canvas->setCurrentMoves(first, end);
}

void ToolpathView::chooseMove(int move)
{
    const Toolpath &path = toolpath();
    if (move < 0 || size_t(move) >= path.moves.size())
        return;
    // The highlight is set before the signal, so it updates even if the editor's answer finds the
    // line already current.
    setCurrentLine(path.moves[size_t(move)].line);
    emit lineChosen(path.moves[size_t(move)].line);
}

void ToolpathView::chooseProblem(QListWidgetItem *item)
{
    const QVariant line = item->data(Qt::UserRole);
    if (line.isValid()) {
        setCurrentLine(line.toInt());
        emit lineChosen(line.toInt());
    }
}

void ToolpathView::markView(ToolpathCamera::View view)
{
    if (QAbstractButton *button = m_viewButtons->button(int(view)))
        button->setChecked(true);
}

QString ToolpathView::statusText() const
{
    return m_statusLabel->text();
}

void ToolpathView::showStatus()
{
    if (m_running > 0 && !m_path) {
        m_statusLabel->setText(QStringLiteral("Werkzeugweg wird berechnet …"));
        return;
    }
    const Toolpath &path = toolpath();
    if (path.isEmpty()) {
        m_statusLabel->setText(m_running > 0 ? QStringLiteral("Werkzeugweg wird berechnet …")
                                             : QStringLiteral("Keine Verfahrbewegungen"));
        return;
    }
    // The German locale writes the decimal comma: 12.5 with three places becomes "12,500".
    const QLocale german(QLocale::German, QLocale::Germany);
    auto number = [&](double v) { return german.toString(v, 'f', 3); };
    auto range = [&](const char *axis, float low, float high) {
        return QStringLiteral("%1 %2 … %3").arg(QLatin1String(axis), number(low), number(high));
    };
    QString text = range("X", path.minimum.x, path.maximum.x) + QStringLiteral("   ") +
                   range("Y", path.minimum.y, path.maximum.y) + QStringLiteral("   ") +
                   range("Z", path.minimum.z, path.maximum.z) +
                   QStringLiteral("\nEilgang %1 mm   Vorschub %2 mm   "
                                  "Bearbeitungszeit ca. %3")
                       .arg(german.toString(path.rapidLength, 'f', 1),
                            german.toString(path.feedLength, 'f', 1), hoursMinutesSeconds(path.seconds));
    // The older path stays on show while a newer run is pending, with a note appended.
    if (m_running > 0)
        text += QStringLiteral("   (wird neu berechnet …)");
    m_statusLabel->setText(text);
}
