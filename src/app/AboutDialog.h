#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;

// The about box: banner, program title and description, two links (the project page and
// its news) and the project's notice. Modal, fixed size, centred on the main window.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);

    static const QUrl ProjectPage;
    static const QUrl NewsPage;

    // Opens an address in the user's browser; yes when it could. Tests replace it.
    using UrlOpener = std::function<bool(const QUrl &)>;
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

public slots:
    void openProjectPage();
    void openNewsPage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A pressed link moves one pixel to the right and back when released.
    void pressLink(QLabel *label);
    void releaseLink(QLabel *label);
    void openLink(const QUrl &address);

    QLabel *m_projectLink = nullptr;
    QLabel *m_newsLink = nullptr;
    UrlOpener m_openUrl;
};
