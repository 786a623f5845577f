#pragma once

#include "versions/ComparisonRows.h"

#include <QAbstractScrollArea>
#include <QByteArray>

#include <memory>
#include <vector>

// One side of the comparison window, or a program shown read-only: the program's bytes (code
// page 1252) and where its lines lie, painted row by row as they come into view, so that a
// program of 20 MB shows at once. On its own a pane shows one line a row; given the rows of a
// comparison, it shows its side of them: its line on each row (or a grey gap where only the
// other side has a line), marked by the kind of change.
class ProgramPane : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class Side { Left, Right };

    explicit ProgramPane(QWidget *parent = nullptr);

    void setProgram(QByteArray bytes);
    // The rows both sides of a comparison share (none: one line a row, unmarked).
    void setRows(std::shared_ptr<const ComparisonRows> rows, Side side);
    int lineCount() const { return int(m_starts.size()); }
    int rowCount() const;
    // The line of this program on a row; -1 for a gap.
    int lineOfRow(int row) const;
    int topRow() const;
    void setTopRow(int row);
    // The text of one line (for tests and copying).
    QString lineText(int line) const;

signals:
    void topRowChanged(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateScrollBars();
    int visibleRows() const;

    QByteArray m_bytes;
    std::vector<qsizetype> m_starts; // where each line begins
    std::vector<int> m_lengths;
    int m_longestLine = 0;
    std::shared_ptr<const ComparisonRows> m_rows;
    Side m_side = Side::Left;
};
