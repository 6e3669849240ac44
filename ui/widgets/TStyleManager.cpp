/*
 * Applies the styles embedded in the resources and makes up for a missing Tahoma. A style is found
 * by the name in its sheet's header, and its palette entries and sheet then go to the whole
 * application. Where Tahoma is missing, another face is substituted and the pixel sizes in window
 * and widget sheets are shrunk to keep its line height. The shrinking measures the face that the
 * substitutions lead to, so substituteMissingFonts has to run before fitStandInFonts and
 * setWindowSheet.
 */
#include "ui/widgets/TStyleManager.h"

#include "ui/widgets/ErrorDisplay.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPalette>
#include <QRegularExpression>
#include <QMetaEnum>
#include <QWidget>

namespace {

// Tahoma's stand-in, embedded in the resources.
const QString StandIn = QStringLiteral("Vazirmatn UI");

// A file that cannot be opened gives the same empty string as an empty one; callers treat both as
// missing.
QString readResource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Each entry, such as "@palette Window #202020", sets one role in all colour groups; roles not
// named keep the colour they came with. False when there is no entry or a role is unknown to
// QPalette, by which time earlier entries have already changed palette, so pass a copy.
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

// How much smaller the face that draws "Tahoma" here must be to keep Tahoma's line height: 1 where
// Tahoma is installed.
qreal standInScale()
{
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        return 1.0;
    // Tahoma's lines are (2049 + 423) / 2048 em; the face that really draws "Tahoma" here is
    // measured through the substitutions. Only ever shrunk: a compact stand-in keeps its size.
    constexpr qreal tahomaLinePerEm = (2049.0 + 423.0) / 2048.0;
    // Measured at a large size so that rounding to whole pixels hardly shows in the ratio.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(1000);
    const qreal linePerEm = QFontMetricsF(font).height() / 1000.0;
    // Tahoma's ratio is about 1.207, so a face with lines of 1.5 em gives a scale of about 0.805.
    return linePerEm > tahomaLinePerEm ? tahomaLinePerEm / linePerEm : 1.0;
}

// sheet with the pixel sizes it gives for Tahoma multiplied by scale.
QString fitted(const QString &sheet, qreal scale)
{
    if (scale == 1.0 || !sheet.contains(QLatin1String("Tahoma")))
        return sheet;
    // The size that comes right before the family is the one to scale.
    static const QRegularExpression sized(QStringLiteral("(\\d+)px(\\s+\"?Tahoma\\b)"));
    QString result;
    qsizetype from = 0;
    for (auto it = sized.globalMatch(sheet); it.hasNext();) {
        const auto match = it.next();
        // At a scale of 0.805, 12px becomes 9.66 and so 10px; the lower bound keeps a tiny size
        // from rounding to 0.
        const int pixels = qMax(1, qRound(match.captured(1).toInt() * scale));
        result += QStringView(sheet).mid(from, match.capturedStart() - from);
        result += QString::number(pixels) + QLatin1String("px") + match.captured(2);
        from = match.capturedEnd();
    }
    result += QStringView(sheet).mid(from);
    return result;
}

} // namespace

// The first sheet whose "@style" line carries exactly this name, case included and trailing blanks
// dropped; an empty string when none does.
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

void TStyleManager::substituteMissingFonts()
{
    static bool registered = false;
    if (!registered) {
        // Set before the loop, so a font that fails is reported once and not tried again.
        registered = true;
        const QDir fonts(QStringLiteral(":/fonts"));
        for (const QString &file : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
            if (QFontDatabase::addApplicationFont(fonts.filePath(file)) < 0)
                qWarning("The embedded font %s could not be registered", qPrintable(file));
        }
    }
    const QString tahoma = QStringLiteral("Tahoma");
    if (!QFontDatabase::hasFamily(tahoma) && !QFont::substitutes(tahoma).contains(StandIn))
        QFont::insertSubstitutions(tahoma, {StandIn, QStringLiteral("Noto Sans Arabic UI"),
                                            QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
}

// Run it once per sheet: it starts from the sheet a widget has now, so at a scale of 0.805 a
// second pass would take 12px from 10px down to 8px. The same goes for a window whose sheet came
// from setWindowSheet, which is already fitted.
void TStyleManager::fitStandInFonts(QWidget *window)
{
    const qreal scale = standInScale();
    if (scale == 1.0)
        return;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    // findChildren reaches all descendants but leaves out the window itself.
    widgets.prepend(window);
    for (QWidget *widget : widgets) {
        const QString sheet = widget->styleSheet();
        const QString fittedSheet = fitted(sheet, scale);
        if (fittedSheet != sheet)
            widget->setStyleSheet(fittedSheet);
    }
}

// Starts from the resource each time, so repeated calls do not shrink the sizes further. A missing
// sheet is logged and leaves the window with an empty one.
void TStyleManager::setWindowSheet(QWidget *window, const QString &resource)
{
    const QString sheet = readResource(resource);
    if (sheet.isEmpty())
        qWarning("The style sheet %s is missing", qPrintable(resource));
    window->setStyleSheet(fitted(sheet, standInScale()));
}

bool TStyleManager::trySetStyle(const QString &name)
{
    const QString path = styleResource(name);
    const QString sheet = path.isEmpty() ? QString() : readResource(path);
    // Works on a copy, and everything is checked before the first change, so a style that fails
    // leaves the application looking as it did.
    QPalette palette = QApplication::palette();
    if (sheet.isEmpty() || !parsePalette(sheet, palette)) {
        ErrorDisplay::showError(QCoreApplication::translate("TStyleManager", "Style '%1' not found").arg(name));
        return false;
    }
    // Fusion draws every control from the palette, so the colours hold on every platform.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(palette);
    qApp->setStyleSheet(sheet);
    return true;
}
