#include "engine/language/AcceptLanguage.h"

#include <QLocale>

namespace AcceptLanguage {

namespace {

// The tag without a script subtag that says nothing more than its language does; empty for a tag
// that names no language (C, POSIX).
QString plainTag(const QString &tag)
{
    const QLocale locale(tag);
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return {};
    QStringList parts = tag.split(QLatin1Char('-'));
    if (parts.size() > 1 && parts.at(1).size() == 4 && locale.script() == QLocale(locale.language()).script())
        parts.removeAt(1);
    return parts.join(QLatin1Char('-'));
}

QString languageOf(const QString &tag)
{
    return tag.section(QLatin1Char('-'), 0, 0).toLower();
}

} // namespace

QString fromUiLanguages(const QStringList &uiLanguages)
{
    // By language, in the order of each language's first mention.
    QStringList languages;
    QList<QStringList> regional;
    for (const QString &given : uiLanguages) {
        const QString tag = plainTag(QString(given).replace(QLatin1Char('_'), QLatin1Char('-')));
        if (tag.isEmpty())
            continue;
        const QString language = languageOf(tag);
        qsizetype at = languages.indexOf(language);
        if (at < 0) {
            languages << language;
            regional << QStringList();
            at = languages.size() - 1;
        }
        if (tag.compare(language, Qt::CaseInsensitive) != 0 && !regional[at].contains(tag, Qt::CaseInsensitive))
            regional[at] << tag;
    }
    if (languages.isEmpty()) {
        languages << QStringLiteral("en");
        regional << QStringList{QStringLiteral("en-US")};
    } else if (!languages.contains(QLatin1String("en"))) {
        languages << QStringLiteral("en");
        regional << QStringList();
    }

    QStringList entries;
    for (qsizetype i = 0; i < languages.size(); ++i)
        entries << regional.at(i) << languages.at(i);
    QStringList weighted;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const int tenths = qMax(1, 10 - int(i));
        weighted << (i == 0 ? entries.at(i) : entries.at(i) + QStringLiteral(";q=0.%1").arg(tenths));
    }
    return weighted.join(QLatin1Char(','));
}

} // namespace AcceptLanguage
