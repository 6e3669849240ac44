#include "ui/widgets/ErrorDisplay.h"

#include <QFileInfo>
#include <QMessageBox>

#include <exception>

namespace ErrorDisplay {

QString applicationTitle()
{
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                      : QString();
    const QString base = QFileInfo(path).completeBaseName();
    if (base.isEmpty())
        return QStringLiteral("Tolvaren");
    return base.left(1) + base.mid(1).toLower();
}

QString errorText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showError(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), errorText(message), QMessageBox::Ok);
    box.exec();
}

void showMessage(const QString &message)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), message, QMessageBox::Ok);
    box.exec();
}

} // namespace ErrorDisplay

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ErrorDisplay::showError(QString::fromUtf8(e.what()));
    } catch (...) {
        ErrorDisplay::showError(QCoreApplication::translate("ErrorDisplay", "Unknown error"));
    }
    return false;
}
