#include "engine/language/UiLanguage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

#include <memory>

namespace UiLanguage {

namespace {

const QString Folder = QStringLiteral(":/i18n");

// Qt's own dialogs and buttons read their layout direction from this text of its translation.
// Ours carries it too, so that a machine without Qt's catalogues still turns right-to-left.
[[maybe_unused]] const char *const LayoutDirectionKey = QT_TRANSLATE_NOOP("QGuiApplication", "QT_LAYOUT_DIRECTION");

struct Installed {
    QString language;
    std::unique_ptr<QTranslator> program;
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
    if (state.program)
        QCoreApplication::removeTranslator(state.program.get());
    if (state.qt)
        QCoreApplication::removeTranslator(state.qt.get());
    state.program.reset();
    state.qt.reset();
    state.language.clear();
}

Qt::LayoutDirection translatedDirection()
{
    return QCoreApplication::translate("QGuiApplication", "QT_LAYOUT_DIRECTION") == QLatin1String("RTL")
        ? Qt::RightToLeft
        : Qt::LeftToRight;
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
        auto program = std::make_unique<QTranslator>();
        if (!program->load(QStringLiteral("tolvaren_") + code, Folder))
            continue;
        Installed &state = installed();
        state.language = code;
        state.program = std::move(program);
        QCoreApplication::installTranslator(state.program.get());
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
    static const std::unique_ptr<QTranslator> translator = [] {
        auto loaded = std::make_unique<QTranslator>();
        if (!loaded->load(QStringLiteral("tolvaren_fa"), Folder))
            loaded.reset();
        return loaded;
    }();
    const QString text = translator ? translator->translate(context, sourceText) : QString();
    return text.isEmpty() ? QString::fromUtf8(sourceText) : text;
}

} // namespace UiLanguage
