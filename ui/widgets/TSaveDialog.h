#pragma once
// The save dialog of the windows: settings kept by the window, and a Qt file dialog built each time
// it runs (building one takes 10-50 ms, too long to spend on start-up for a dialog that may never
// show). Its default extension and filter are written as "description|masks|description|masks...".
// It never asks before overwriting: a file the user picks is written anew. UI thread only.

#include <QFileDialog>
#include <QObject>
#include <QPointer>

class TSaveDialog : public QObject
{
    Q_OBJECT
public:
    explicit TSaveDialog(QWidget *parent = nullptr);

    // Appended when the chosen name has no extension ("txt", no dot).
    void setDefaultExt(const QString &extension) { m_defaultExt = extension; }
    // "Text files (*.txt)|*.TXT": the first filter is selected.
    void setFilter(const QString &filter) { m_filters = qtNameFilters(filter); }
    // Qt's form of such a filter: each description followed by its masks in parentheses.
    static QStringList qtNameFilters(const QString &filter);

    // Runs the dialog modally over the parent window; true when confirmed with a file name. The Qt
    // dialog shown carries this object's name.
    bool exec();
    QString fileName() const { return m_fileName; }

protected:
    TSaveDialog(QWidget *parent, QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode);

private:
    QPointer<QWidget> m_window;
    QFileDialog::AcceptMode m_acceptMode;
    QFileDialog::FileMode m_fileMode;
    QString m_defaultExt;
    QStringList m_filters;
    QString m_directory;
    QString m_fileName;
};

// The open dialog: the same dialog choosing one existing file.
class TOpenDialog : public TSaveDialog
{
    Q_OBJECT
public:
    explicit TOpenDialog(QWidget *parent = nullptr);
};
