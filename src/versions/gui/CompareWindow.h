#pragma once

#include "versions/ProgramComparison.h"

#include <QByteArray>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class ProgramPane;

// "Vergleichen": two programs side by side, read-only, the changed, added and removed blocks
// marked, both sides scrolling together, with the next and the previous change a click away
// and a summary ("12 Sätze geändert, 3 neu, 1 entfernt"). The files are read and compared
// in the background, so the window answers at once even for programs of 20 MB; a change of
// the options compares anew.
class CompareWindow : public QWidget
{
    Q_OBJECT
public:
    CompareWindow(const QString &leftPath, const QString &leftTitle, const QString &rightPath,
                  const QString &rightTitle, QWidget *parent = nullptr);
    ~CompareWindow() override;

    ComparisonOptions options() const;
    const ProgramComparison &comparison() const { return m_comparison; }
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
    void showComparison(const ProgramComparison &comparison, const QString &error, bool loaded);
    void followLeft(int line);
    void followRight(int line);
    void showBlock(int index);

    QString m_paths[2];
    QByteArray m_bytes[2];
    bool m_loaded = false;
    ProgramComparison m_comparison;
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
