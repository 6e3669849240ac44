#pragma once
// What the engine asks sites for in the Accept-Language header: the user's languages in order of
// preference, read from the system's locale. Pure function; any thread.

#include <QString>
#include <QStringList>

namespace AcceptLanguage {

// The header for uiLanguages (QLocale::uiLanguages(), most preferred first): each language's
// regional forms, then the language alone (which a site that knows only "fa" still matches),
// languages in the order the user gave them, q-values falling by 0.1 from the second entry on.
// A script that is the language's usual one is left out ("fa-Arab-IR" is "fa-IR"). English comes
// last when the user did not name it: most sites have it. A C or POSIX locale names no language;
// it sends English ("en-US,en;q=0.9").
QString fromUiLanguages(const QStringList &uiLanguages);

} // namespace AcceptLanguage
