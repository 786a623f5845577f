/*
 * Builds a fixed-size about box with absolute geometry: a painted banner, a framed title and
 * description, two underlined labels that act as links, two notices and an OK button. The link
 * labels are plain labels. The dialog watches their mouse events through its event filter, nudges
 * a label one pixel on press and back on release, and opens a page only when the left button is
 * released over that label. Pages are opened through the replaceable m_openUrl, which by default
 * hands the address to QDesktopServices, and a failed open shows an error box.
 */
#include "app/AboutDialog.h"

#include "library/gui/MessageBox.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

const QUrl AboutDialog::ProjectPage(QStringLiteral("https://wendrix.example.org/"));
const QUrl AboutDialog::NewsPage(QStringLiteral("https://wendrix.example.org/neuigkeiten/"));

namespace {

// The given family comes first with the default family as fallback; an empty family keeps the
// default. Sizes are in pixels, so they match the fixed pixel geometry of the dialog.
QFont pixelFont(const QString &family, int pixelSize, bool bold)
{
    QFont font;
    if (!family.isEmpty())
        font.setFamilies({family, font.family()});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The banner: the program's name on a steel-blue band with a stylised punched tape.
QPixmap bannerPixmap()
{
    // Its size matches the geometry given to the banner label, and the gradient then paints every
    // pixel of it.
    QPixmap banner(593, 105);
    QPainter p(&banner);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 593, 105);
    band.setColorAt(0, QColor(0x00, 0x00, 0x80));
    band.setColorAt(1, QColor(0x46, 0x82, 0xB4));
    p.fillRect(banner.rect(), band);
    // a strip of punched tape along the bottom edge
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF5, 0xE6, 0xB8));
    p.drawRect(0, 78, 593, 20);
    p.setBrush(QColor(0x00, 0x00, 0x60));
    // A hole sits every 11 pixels from x 6; n counts them. On the row at y 88, every third hole (n
    // 0, 3, 6…) has radius 3.5 and the rest 1.5. The row at y 82 skips each n with n % 4 == 1,
    // such as 1, 5 and 9.
    for (int x = 6, n = 0; x < 593; x += 11, ++n) {
        p.drawEllipse(QPointF(x, 88), n % 3 == 0 ? 3.5 : 1.5, n % 3 == 0 ? 3.5 : 1.5);
        if (n % 4 != 1)
            p.drawEllipse(QPointF(x, 82), 2.5, 2.5);
    }
    p.setPen(Qt::white);
    p.setFont(pixelFont(QString(), 40, true));
    // The two text boxes overlap between x 250 and 418, so the name is aligned left and the
    // subtitle right, which keeps them at opposite ends of the band.
    p.drawText(QRect(18, 4, 400, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Wendrix"));
    p.setFont(pixelFont(QString(), 15, false));
    p.drawText(QRect(250, 4, 330, 56), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("NC-Programme zur Maschine"));
    return banner;
}

// The object name lets tests find the label. Blue, underline and the hand cursor only make it look
// like a link; clicks are handled by the dialog's event filter.
QLabel *linkLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    QFont font = pixelFont(QString(), 11, false);
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

// The default opener can be replaced through setUrlOpener, so no browser needs to start.
AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent), m_openUrl([](const QUrl &address) { return QDesktopServices::openUrl(address); })
{
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(QStringLiteral("Über Wendrix"));
    setFixedSize(620, 397);

    auto *bannerLabel = new QLabel(this);
    bannerLabel->setPixmap(bannerPixmap());
    bannerLabel->setGeometry(13, 10, 593, 105);

    auto *frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setGeometry(13, 125, 593, 150);

    // The version macro is a string literal joined to the text at compile time.
    auto *title = new QLabel(QStringLiteral("Wendrix Version " WENDRIX_VERSION), frame);
    title->setFont(pixelFont(QString(), 16, true));
    title->setGeometry(16, 14, 400, 24);

    auto *description =
        new QLabel(QStringLiteral("Programm für den Transfer von NC-Programmen zu Werkzeugmaschinen"), frame);
    description->setFont(pixelFont(QStringLiteral("Arial"), 13, true));
    description->setWordWrap(true);
    description->setGeometry(16, 50, 400, 60);

    m_projectLink = linkLabel(frame, "projectLink", QStringLiteral("Projektseite"));
    m_projectLink->setGeometry(460, 50, 120, 18);
    m_newsLink = linkLabel(frame, "newsLink", QStringLiteral("Neuigkeiten"));
    m_newsLink->setGeometry(460, 78, 120, 18);
    // Without the filter the dialog would never see the labels' clicks.
    for (QLabel *label : {m_projectLink, m_newsLink})
        label->installEventFilter(this);

    auto *notice1 =
        new QLabel(QStringLiteral("Wendrix wird von seinen Entwicklern als freie Software gepflegt."), this);
    notice1->setGeometry(16, 287, 590, 18);
    auto *notice2 = new QLabel(
        QStringLiteral("Jedes NC-Programm vor dem ersten Lauf an der Maschine prüfen – ohne Gewähr."), this);
    notice2->setGeometry(16, 307, 590, 18);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    ok->setGeometry(272, 346, 75, 27);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Events of any other object go to the base class. For the two links every press and release is
// consumed, other buttons included, so the labels never handle them. Only a left press and a left
// release move the label, so one left click leaves it where it started.
bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *label = qobject_cast<QLabel *>(watched);
    if (label != m_projectLink && label != m_newsLink)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            pressLink(label);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return true;
        // rect() is in the label's own coordinates, so moving the label back does not change the
        // test; on a 120 by 18 label, a release at x 130 opens nothing.
        releaseLink(label);
        // A click: released over the label it was pressed on.
        if (label->rect().contains(mouse->position().toPoint()))
            label == m_projectLink ? openProjectPage() : openNewsPage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::pressLink(QLabel *label)
{
    label->move(label->x() + 1, label->y());
}

void AboutDialog::releaseLink(QLabel *label)
{
    label->move(label->x() - 1, label->y());
}

void AboutDialog::openProjectPage()
{
    openLink(ProjectPage);
}

void AboutDialog::openNewsPage()
{
    openLink(NewsPage);
}

void AboutDialog::openLink(const QUrl &address)
{
    // The opener returns false when no browser could take the address.
    if (!m_openUrl(address))
        MessageBox::error(this,
                          QStringLiteral("Ihr Browser kann nicht geöffnet werden - bitte überprüfen Sie "
                                         "die Internet-Einstellungen."));
}
