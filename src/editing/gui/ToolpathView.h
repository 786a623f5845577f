#pragma once

#include "editing/Toolpath.h"
#include "editing/gui/ToolpathCamera.h"

#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>

class QButtonGroup;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class TextDocument;
class ToolpathCanvas;

// "Werkzeugweg": the toolpath of the program in the editor beside it. Four views (top XY,
// front XZ, side YZ, 3D) and "Einpassen" above the picture, the problems of the program
// with their lines below it, and a status line with the extents, the rapid and feed lengths
// and the estimated machining time.
//
// The program is interpreted in the background (a copy of its text, on a pool thread) a
// moment after the last edit, so that the editor stays usable with a large program; a
// newer text cancels an interpretation still running. A hidden view interprets nothing
// until it is shown.
class ToolpathView : public QWidget
{
    Q_OBJECT
public:
    explicit ToolpathView(QWidget *parent = nullptr);
    ~ToolpathView() override;

    // The text to draw; the caller keeps it alive and calls programChanged after changes.
    void setDocument(const TextDocument *document);
    // The path shown; empty before the first interpretation has finished.
    const Toolpath &toolpath() const;
    bool isInterpreting() const { return m_running > 0; }
    ToolpathCanvas *canvas() const { return m_canvas; }
    QString statusText() const;

public slots:
    // The text changed: it is interpreted again after a short pause (at once when `now`).
    void programChanged();
    void interpretNow();
    // The caret is on `line` (from 0): that block's moves are drawn as the current ones.
    void setCurrentLine(int line);

signals:
    // A move or a problem was clicked: the editor's caret goes to its line (from 0).
    void lineChosen(int line);
    // A new path is shown.
    void toolpathShown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showToolpath(std::shared_ptr<const Toolpath> path);
    void showStatus();
    void chooseMove(int move);
    void chooseProblem(QListWidgetItem *item);
    void markView(ToolpathCamera::View view);

    const TextDocument *m_document = nullptr;
    std::shared_ptr<const Toolpath> m_path;
    std::shared_ptr<std::atomic<bool>> m_cancel; // of the interpretation running last
    int m_generation = 0;                        // only the newest interpretation is shown
    int m_running = 0;
    bool m_stale = false; // changed while hidden
    int m_currentLine = -1;
    QTimer m_pause;

    ToolpathCanvas *m_canvas = nullptr;
    QButtonGroup *m_viewButtons = nullptr;
    QToolButton *m_fitButton = nullptr;
    QListWidget *m_problemList = nullptr;
    QLabel *m_statusLabel = nullptr;
};
