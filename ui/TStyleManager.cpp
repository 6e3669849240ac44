#include "ui/TStyleManager.h"

#include "ui/ErrorDisplay.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QRegularExpression>
#include <QMetaEnum>

namespace {

QString readResource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool parsePalette(const QString &sheet, QPalette &palette)
{
    static const QRegularExpression entry(QStringLiteral("@palette\\s+(\\w+)\\s+(#[0-9a-fA-F]{6})"));
    bool any = false;
    for (auto it = entry.globalMatch(sheet); it.hasNext();) {
        const auto match = it.next();
        bool known = false;
        const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
        const int role = roles.keyToValue(match.captured(1).toLatin1().constData(), &known);
        if (!known)
            return false;
        palette.setColor(QPalette::ColorRole(role), QColor(match.captured(2)));
        any = true;
    }
    return any;
}

} // namespace

QString TStyleManager::styleResource(const QString &name)
{
    const QDir styles(QStringLiteral(":/styles"));
    for (const QString &file : styles.entryList({QStringLiteral("*.qss")}, QDir::Files)) {
        const QString path = styles.filePath(file);
        static const QRegularExpression header(QStringLiteral("@style\\s+([^\\n]+?)\\s*\\n"));
        const auto match = header.match(readResource(path));
        if (match.hasMatch() && match.captured(1) == name)
            return path;
    }
    return {};
}

void TStyleManager::SubstituteMissingFonts()
{
    const QString tahoma = QStringLiteral("Tahoma");
    if (!QFontDatabase::hasFamily(tahoma))
        QFont::insertSubstitutions(tahoma, {QStringLiteral("Noto Sans Arabic UI"), QStringLiteral("Noto Sans"),
                                            QStringLiteral("DejaVu Sans")});
}

bool TStyleManager::TrySetStyle(const QString &name)
{
    const QString path = styleResource(name);
    const QString sheet = path.isEmpty() ? QString() : readResource(path);
    QPalette palette = QApplication::palette();
    if (sheet.isEmpty() || !parsePalette(sheet, palette)) {
        ErrorDisplay::showError(QStringLiteral("Style '%1' not found").arg(name));
        return false;
    }
    // Fusion draws every control from the palette, so the colours hold on every platform.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(palette);
    qApp->setStyleSheet(sheet);
    return true;
}
