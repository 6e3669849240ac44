#pragma once
// The program's last line of defence: an error that escapes a handler is shown in one message box
// and the window goes on. Also the plain message boxes the commands use. UI thread only.

#include <QApplication>
#include <QString>

namespace ErrorDisplay {

// The executable's name without folder and extension, every character after the first in lower case.
QString applicationTitle();

// The message as shown: a "." is appended when the last character sorts above ".".
QString errorText(const QString &message);

// A modal error box captioned with the application's title, centred on the screen.
void showError(const QString &message);

// A plain modal message: the application's title, no icon, one "OK" button.
void showMessage(const QString &message);

} // namespace ErrorDisplay

// QApplication whose event delivery turns an escaping exception into the error box.
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *receiver, QEvent *event) override;
};
