#pragma once
// The language the program speaks to the user: its own translation and Qt's, chosen at start-up
// from the user's languages, and the digits numbers are shown with. The texts in the sources are
// English; a language without a translation keeps them exactly as they are. UI thread.

#include <QLocale>
#include <QString>
#include <QStringList>

namespace UiLanguage {

// Installs the translations of the first of uiLanguages that the program has one for; English
// (the sources' language) or C ends the search with none. What an earlier call installed is
// removed first. Right-to-left languages turn the application's layout direction. Returns the
// language installed ("fa"), empty for none. Needs the application object.
QString install(const QStringList &uiLanguages = QLocale::system().uiLanguages());

// The language install() chose; empty for the sources' English.
QString current();
bool persian();

// A number as a person reads it in the language installed (Persian digits under Persian); plain
// ASCII digits otherwise, exactly as QString::number gives them.
QString number(qint64 value);

// The Persian of a source text, installed or not: the window speaks Persian in every language,
// and a few of its texts say it in Persian beside the language installed.
QString persianText(const char *context, const char *sourceText);

} // namespace UiLanguage
