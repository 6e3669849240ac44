#pragma once
// The save dialog of the windows: a Qt file dialog driven the way the commands describe it, with a
// default extension and a filter written as "description|masks|description|masks...". It never
// asks before overwriting: a file the user picks is written anew. UI thread only.

#include <QFileDialog>

class TSaveDialog : public QFileDialog
{
    Q_OBJECT
public:
    explicit TSaveDialog(QWidget *parent = nullptr);

    // Appended when the chosen name has no extension ("txt", no dot).
    void setDefaultExt(const QString &extension) { setDefaultSuffix(extension); }
    // "Text files (*.txt)|*.TXT": the first filter is selected.
    void setFilter(const QString &filter);
    // Qt's form of such a filter: each description followed by its masks in parentheses.
    static QStringList qtNameFilters(const QString &filter);

    // Runs the dialog modally; true when confirmed with a file name.
    bool Execute();
    QString FileName() const { return m_fileName; }

private:
    QString m_fileName;
};

// The open dialog: the same dialog choosing one existing file.
class TOpenDialog : public TSaveDialog
{
    Q_OBJECT
public:
    explicit TOpenDialog(QWidget *parent = nullptr);
};
