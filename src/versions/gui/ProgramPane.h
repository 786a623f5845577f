#pragma once

#include "versions/ProgramComparison.h"

#include <QAbstractScrollArea>
#include <QByteArray>

#include <cstdint>
#include <vector>

// One side of the comparison window, or a program shown read-only: the program's bytes (code
// page 1252) and where its lines lie, painted line by line as they come into view, so that a
// program of 20 MB shows at once. Lines of a block of changes are marked by their kind.
class ProgramPane : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit ProgramPane(QWidget *parent = nullptr);

    // The program and a mark for each of its lines (empty: none marked).
    void setProgram(QByteArray bytes, std::vector<uint8_t> marks);
    void setMarks(std::vector<uint8_t> marks);
    int lineCount() const { return int(m_starts.size()); }
    int topLine() const;
    void setTopLine(int line);
    // The text of one line (for tests and copying).
    QString lineText(int line) const;

signals:
    void topLineChanged(int line);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateScrollBars();
    int visibleLines() const;

    QByteArray m_bytes;
    std::vector<qsizetype> m_starts; // where each line begins
    std::vector<int> m_lengths;
    std::vector<uint8_t> m_marks;
    int m_longestLine = 0;
};
