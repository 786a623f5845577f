#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
struct ControlPreset;
struct PresetChange;

// "Steuerung": the list of control presets with the source of the one shown. Picking an entry
// reports it (nullptr for "Eigene Einstellungen"); the dialog that holds the list decides what
// the preset changes, asks with confirm() and shows the match of its controls with showMatch().
class ControlPresetChooser : public QWidget
{
    Q_OBJECT
public:
    explicit ControlPresetChooser(QWidget *parent = nullptr);

    // Shows the entry of that name (a preset's or "Eigene Einstellungen") and its source.
    void showMatch(const QString &name);
    // Lists what the preset changes, "old → new", and asks; true without asking when nothing
    // changes.
    bool confirm(const ControlPreset &preset, const QList<PresetChange> &changes);

signals:
    void chosen(const ControlPreset *preset);

private:
    QComboBox *m_combo = nullptr;
    QLabel *m_sourceLabel = nullptr;
};
