#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;

// The about box: banner, program title and description, two links (the project page and
// its news) and the project's notice. Modal, fixed size, centred on the main window.
class TComAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TComAbout(QWidget *parent = nullptr);

    static const QUrl ProjectPage;
    static const QUrl NewsPage;

    // Opens an address in the user's browser; yes when it could. Tests replace it.
    std::function<bool(const QUrl &)> OpenUrl;

public slots:
    void Label5Click();
    void Label6Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A pressed link moves one pixel to the right and back when released.
    void LinkLabelMouseDown(QLabel *label);
    void LinkLabelMouseUp(QLabel *label);
    void OpenLink(const QUrl &address);

    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
};
