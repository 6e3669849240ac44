#include "engine/language/UiLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

#include <memory>
#include <vector>

namespace UiLanguage {

namespace {

// Each library embeds its own translation there: tolvaren_<library>_<language>.qm.
const QString Folder = QStringLiteral(":/i18n");

// Qt's own dialogs and buttons read their layout direction from this text of its translation.
// Ours carries it too, so that a machine without Qt's catalogues still turns right-to-left.
[[maybe_unused]] const char *const LayoutDirectionKey = QT_TRANSLATE_NOOP("QGuiApplication", "QT_LAYOUT_DIRECTION");

using Translators = std::vector<std::unique_ptr<QTranslator>>;

struct Installed {
    QString language;
    Translators program;
    std::unique_ptr<QTranslator> qt;
};

Installed &installed()
{
    static Installed state;
    return state;
}

void removeInstalled()
{
    Installed &state = installed();
    for (const auto &translator : state.program)
        QCoreApplication::removeTranslator(translator.get());
    if (state.qt)
        QCoreApplication::removeTranslator(state.qt.get());
    state.program.clear();
    state.qt.reset();
    state.language.clear();
}

Qt::LayoutDirection translatedDirection()
{
    return QCoreApplication::translate("QGuiApplication", "QT_LAYOUT_DIRECTION") == QLatin1String("RTL")
        ? Qt::RightToLeft
        : Qt::LeftToRight;
}

// Every library's translation into code; none when no library has one.
Translators programTranslators(const QString &code)
{
    Translators translators;
    const QStringList names = QDir(Folder).entryList({QStringLiteral("tolvaren_*_") + code + QStringLiteral(".qm")},
                                                     QDir::Files, QDir::Name);
    for (const QString &name : names) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(name, Folder))
            translators.push_back(std::move(translator));
    }
    return translators;
}

} // namespace

QString install(const QStringList &uiLanguages)
{
    const bool hadOne = !installed().language.isEmpty();
    removeInstalled();
    for (const QString &name : uiLanguages) {
        const QLocale locale(name);
        if (locale.language() == QLocale::C || locale.language() == QLocale::English)
            break;
        const QString code = name.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0).toLower();
        Translators program = programTranslators(code);
        if (program.empty())
            continue;
        Installed &state = installed();
        state.language = code;
        state.program = std::move(program);
        for (const auto &translator : state.program)
            QCoreApplication::installTranslator(translator.get());
        // Qt's standard buttons and dialogs, where the system has Qt's catalogue for it.
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            state.qt = std::move(qt);
            QCoreApplication::installTranslator(state.qt.get());
        }
        break;
    }
    // Left alone without a translation, unless one is being taken away: -reverse stays in force.
    if (hadOne || !installed().language.isEmpty())
        QGuiApplication::setLayoutDirection(translatedDirection());
    return installed().language;
}

QString current()
{
    return installed().language;
}

bool persian()
{
    return installed().language == QLatin1String("fa");
}

QString number(qint64 value)
{
    const QString &language = installed().language;
    if (language.isEmpty())
        return QString::number(value);
    // Plain decimal in every language: ports and codes read wrongly with a grouping sign in them.
    QLocale locale(language);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

QString persianText(const char *context, const char *sourceText)
{
    static const Translators translators = programTranslators(QStringLiteral("fa"));
    for (const auto &translator : translators) {
        const QString text = translator->translate(context, sourceText);
        if (!text.isEmpty())
            return text;
    }
    return QString::fromUtf8(sourceText);
}

} // namespace UiLanguage
