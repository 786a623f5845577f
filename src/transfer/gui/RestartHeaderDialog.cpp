#include "transfer/gui/RestartHeaderDialog.h"

#include "transfer/ProgramRestart.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

RestartHeaderDialog::RestartHeaderDialog(const ProgramRestart &restart, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Senden ab Satz"));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Neustart ab %1:").arg(restart.place()), this));
    auto *restartLine = new QLineEdit(restart.lineText, this);
    restartLine->setObjectName(QStringLiteral("restartLineEdit"));
    restartLine->setReadOnly(true);
    restartLine->setFont(fixed);
    layout->addWidget(restartLine);

    layout->addWidget(new QLabel(
        QStringLiteral("Kopf, nach dem Programmanfang vor diesem Satz gesendet (änderbar):"), this));
    m_headerEdit = new QPlainTextEdit(this);
    m_headerEdit->setObjectName(QStringLiteral("headerEdit"));
    m_headerEdit->setFont(fixed);
    m_headerEdit->setPlainText(restart.header.join(QLatin1Char('\n')));
    layout->addWidget(m_headerEdit);

    auto *note = new QLabel(
        restart.plainLanguage
            ? QStringLiteral(
                  "Klartextprogramm: Es kann kein Kopf ermittelt werden. Bei Bedarf hier eintragen.")
            : QStringLiteral(
                  "Nicht ermittelt: Werkzeugkorrekturen (G41/G42, G43 H…), Bewegungsart und Zyklen. "
                  "Bei Bedarf hier ergänzen."),
        this);
    note->setObjectName(QStringLiteral("noteLabel"));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *send = buttons->addButton(QStringLiteral("Senden"), QDialogButtonBox::AcceptRole);
    send->setObjectName(QStringLiteral("sendButton"));
    send->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_headerEdit->setFocus();
}

QStringList RestartHeaderDialog::headerLines() const
{
    QStringList lines;
    for (const QString &line : m_headerEdit->toPlainText().split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}
