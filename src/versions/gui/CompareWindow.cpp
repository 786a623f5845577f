#include "versions/gui/CompareWindow.h"

#include "versions/gui/ProgramPane.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

namespace {

// What a comparison in the background hands back.
struct Outcome
{
    QByteArray bytes[2];
    ProgramComparison comparison;
    std::shared_ptr<const ComparisonRows> rows;
    QString error;
};

QWidget *Titled(const QString &title, ProgramPane *pane, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(title, box);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    layout->addWidget(pane);
    return box;
}

} // namespace

CompareWindow::CompareWindow(const QString &leftPath, const QString &leftTitle, const QString &rightPath,
                             const QString &rightTitle, QWidget *parent)
    : CompareWindow(Source{leftPath, leftTitle, std::nullopt}, Source{rightPath, rightTitle, std::nullopt},
                    parent)
{
}

CompareWindow::CompareWindow(const Source &left, const Source &right, QWidget *parent)
    : QWidget(parent, Qt::Window), m_sources{left, right}
{
    setObjectName(QStringLiteral("compareWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Vergleichen"));
    m_leftPane = new ProgramPane(this);
    m_leftPane->setObjectName(QStringLiteral("leftPane"));
    m_rightPane = new ProgramPane(this);
    m_rightPane->setObjectName(QStringLiteral("rightPane"));
    m_summaryLabel = new QLabel(QStringLiteral("Vergleiche …"), this);
    m_summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
    m_ignoreBlockNumbersCheck = new QCheckBox(QStringLiteral("Satznummern (N) ignorieren"), this);
    m_ignoreBlockNumbersCheck->setObjectName(QStringLiteral("ignoreBlockNumbersCheck"));
    m_ignoreBlanksCheck = new QCheckBox(QStringLiteral("Leerzeichen ignorieren"), this);
    m_ignoreBlanksCheck->setObjectName(QStringLiteral("ignoreBlanksCheck"));
    m_ignoreCommentsCheck = new QCheckBox(QStringLiteral("Kommentare ignorieren"), this);
    m_ignoreCommentsCheck->setObjectName(QStringLiteral("ignoreCommentsCheck"));
    m_previousButton = new QPushButton(QStringLiteral("Vorherige Änderung"), this);
    m_previousButton->setObjectName(QStringLiteral("previousButton"));
    m_nextButton = new QPushButton(QStringLiteral("Nächste Änderung"), this);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));

    auto *options = new QHBoxLayout;
    options->addWidget(m_ignoreBlockNumbersCheck);
    options->addWidget(m_ignoreBlanksCheck);
    options->addWidget(m_ignoreCommentsCheck);
    options->addStretch();
    options->addWidget(m_previousButton);
    options->addWidget(m_nextButton);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(Titled(left.title, m_leftPane, splitter));
    splitter->addWidget(Titled(right.title, m_rightPane, splitter));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_summaryLabel);
    resize(1000, 700);

    connect(m_nextButton, &QPushButton::clicked, this, &CompareWindow::nextChange);
    connect(m_previousButton, &QPushButton::clicked, this, &CompareWindow::previousChange);
    for (QCheckBox *check : {m_ignoreBlockNumbersCheck, m_ignoreBlanksCheck, m_ignoreCommentsCheck})
        connect(check, &QCheckBox::toggled, this, &CompareWindow::compare);
    connect(m_leftPane, &ProgramPane::topRowChanged, this, &CompareWindow::followLeft);
    connect(m_rightPane, &ProgramPane::topRowChanged, this, &CompareWindow::followRight);
    compare();
}

CompareWindow::~CompareWindow() = default;

ComparisonOptions CompareWindow::options() const
{
    ComparisonOptions options;
    options.IgnoreBlockNumbers = m_ignoreBlockNumbersCheck->isChecked();
    options.IgnoreBlanks = m_ignoreBlanksCheck->isChecked();
    options.IgnoreComments = m_ignoreCommentsCheck->isChecked();
    return options;
}

QString CompareWindow::summaryText() const
{
    return m_summaryLabel->text();
}

void CompareWindow::compare()
{
    const int generation = ++m_generation;
    m_summaryLabel->setText(QStringLiteral("Vergleiche …"));
    m_nextButton->setEnabled(false);
    m_previousButton->setEnabled(false);
    auto outcome = std::make_shared<Outcome>();
    const bool loaded = m_loaded;
    const QByteArray bytes[2] = {m_bytes[0], m_bytes[1]};
    const Source sources[2] = {m_sources[0], m_sources[1]};
    const ComparisonOptions chosen = options();
    QThread *worker = QThread::create([outcome, loaded, bytes, sources, chosen] {
        for (int side = 0; side < 2; ++side) {
            if (loaded || sources[side].text) {
                outcome->bytes[side] = loaded ? bytes[side] : *sources[side].text;
                continue;
            }
            QFile file(sources[side].path);
            if (!file.open(QIODevice::ReadOnly)) {
                outcome->error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden (%2).")
                                     .arg(QDir::toNativeSeparators(sources[side].path), file.errorString());
                return;
            }
            outcome->bytes[side] = file.readAll();
        }
        outcome->comparison = ProgramComparison::compare(outcome->bytes[0], outcome->bytes[1], chosen);
        outcome->rows = std::make_shared<ComparisonRows>(outcome->comparison);
    });
    ++m_running;
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this, [this, outcome, generation, loaded] {
        --m_running;
        if (generation != m_generation)
            return; // a newer comparison is under way
        if (!loaded && outcome->error.isEmpty()) {
            m_bytes[0] = outcome->bytes[0];
            m_bytes[1] = outcome->bytes[1];
            m_loaded = true;
        }
        showComparison(outcome->comparison, outcome->rows, outcome->error, !loaded);
    });
    worker->start();
}

void CompareWindow::showComparison(const ProgramComparison &comparison,
                                   const std::shared_ptr<const ComparisonRows> &rows, const QString &error,
                                   bool loaded)
{
    if (!error.isEmpty()) {
        m_summaryLabel->setText(error);
        emit comparisonShown();
        return;
    }
    // The left line at the top stays at the top when the options change.
    int topLeftLine = 0;
    for (int row = m_leftPane->topRow(); row < m_rows->rowCount(); ++row) {
        if ((topLeftLine = m_leftPane->lineOfRow(row)) >= 0)
            break;
    }
    m_comparison = comparison;
    m_rows = rows;
    m_following = true;
    if (loaded) {
        m_leftPane->setProgram(m_bytes[0]);
        m_rightPane->setProgram(m_bytes[1]);
    }
    m_leftPane->setRows(m_rows, ProgramPane::Side::Left);
    m_rightPane->setRows(m_rows, ProgramPane::Side::Right);
    m_following = false;
    m_currentBlock = -1;
    m_summaryLabel->setText(comparison.summary());
    m_nextButton->setEnabled(!comparison.isEqual());
    m_previousButton->setEnabled(!comparison.isEqual());
    m_leftPane->setTopRow(loaded ? 0 : m_rows->rowOfLeftLine(qMax(0, topLeftLine)));
    followLeft(m_leftPane->topRow());
    emit comparisonShown();
}

// Both sides show the same rows, so the other side takes the same top row.
void CompareWindow::followLeft(int row)
{
    if (m_following)
        return;
    m_following = true;
    m_rightPane->setTopRow(row);
    m_following = false;
}

void CompareWindow::followRight(int row)
{
    if (m_following)
        return;
    m_following = true;
    m_leftPane->setTopRow(row);
    m_following = false;
}

void CompareWindow::showBlock(int index)
{
    const std::vector<ComparisonBlock> &blocks = m_comparison.blocks();
    if (index < 0 || index >= int(blocks.size()))
        return;
    m_currentBlock = index;
    // A few lines of what stands before the change stay in view.
    constexpr int Context = 3;
    m_leftPane->setTopRow(qMax(0, m_rows->rowOfBlock(index) - Context));
    m_summaryLabel->setText(QStringLiteral("%1 – Änderung %2 von %3")
                                .arg(m_comparison.summary())
                                .arg(index + 1)
                                .arg(blocks.size()));
}

void CompareWindow::nextChange()
{
    const int count = int(m_comparison.blocks().size());
    if (count == 0)
        return;
    showBlock(m_currentBlock + 1 < count ? m_currentBlock + 1 : 0);
}

void CompareWindow::previousChange()
{
    const int count = int(m_comparison.blocks().size());
    if (count == 0)
        return;
    showBlock(m_currentBlock > 0 ? m_currentBlock - 1 : count - 1);
}
