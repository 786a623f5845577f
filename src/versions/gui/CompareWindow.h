#pragma once

#include "versions/ComparisonRows.h"
#include "versions/ProgramComparison.h"

#include <QByteArray>
#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class ProgramPane;

// "Vergleichen": two programs side by side, read-only, the changed, added and removed blocks
// marked, both sides in step row by row (a gap beside what only one side has) and scrolling
// together, with the next and the previous change a click away
// and a summary ("12 Sätze geändert, 3 neu, 1 entfernt"). The files are read and compared
// in the background, so the window answers at once even for programs of 20 MB; a change of
// the options compares anew.
class CompareWindow : public QWidget
{
    Q_OBJECT
public:
    // One side: a program file, or the text of a program not (yet) in its file, such as the
    // editor's unsaved edits.
    struct Source
    {
        QString path;
        QString title;
        std::optional<QByteArray> text; // used instead of the file's content when set
    };

    CompareWindow(const QString &leftPath, const QString &leftTitle, const QString &rightPath,
                  const QString &rightTitle, QWidget *parent = nullptr);
    CompareWindow(const Source &left, const Source &right, QWidget *parent = nullptr);
    ~CompareWindow() override;

    ComparisonOptions options() const;
    const ProgramComparison &comparison() const { return m_comparison; }
    const ComparisonRows &rows() const { return *m_rows; }
    bool isComparing() const { return m_running > 0; }
    QString summaryText() const;

public slots:
    void nextChange();
    void previousChange();

signals:
    // A comparison is done and shown (or it failed: the summary says why).
    void comparisonShown();

private:
    void compare();
    void showComparison(const ProgramComparison &comparison,
                        const std::shared_ptr<const ComparisonRows> &rows, const QString &error, bool loaded);
    void followLeft(int row);
    void followRight(int row);
    void showBlock(int index);

    Source m_sources[2];
    QByteArray m_bytes[2];
    bool m_loaded = false;
    ProgramComparison m_comparison;
    std::shared_ptr<const ComparisonRows> m_rows = std::make_shared<ComparisonRows>();
    int m_generation = 0;
    int m_running = 0;
    int m_currentBlock = -1;
    bool m_following = false;

    ProgramPane *m_leftPane;
    ProgramPane *m_rightPane;
    QLabel *m_summaryLabel;
    QCheckBox *m_ignoreBlockNumbersCheck;
    QCheckBox *m_ignoreBlanksCheck;
    QCheckBox *m_ignoreCommentsCheck;
    QPushButton *m_previousButton;
    QPushButton *m_nextButton;
};
