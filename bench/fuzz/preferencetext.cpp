// The preference tree's text form on any tree. Input: a locale byte, an encoding byte, then JSON,
// made into a tree as the engine fills one: a dotted key is a path of dictionaries (setPath),
// numbers that are whole and fit are ints, "#nan", "#inf", "#-inf" are doubles, "#invalid" an
// invalid value and "#bin:..." binary data.
#include "engine/preferences/TPrefValue.h"

#include "FuzzCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

// Converts one JSON value, calling itself for array items and object members, so the tree nests as
// deep as the JSON does. The result goes to leafCount() and the formatting checks as the root or
// one of its values.
TPrefValue fromJson(const QJsonValue &json)
{
    switch (json.type()) {
    case QJsonValue::Null:
        return TPrefValue::null();
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::Double: {
        const double number = json.toDouble();
        // The range is checked before the cast, as casting a double that int can't hold is
        // undefined. So 3.0 becomes the int 3, while 3.5 and 2147483648 stay doubles.
        if (number == std::floor(number) && number >= std::numeric_limits<int>::min()
            && number <= std::numeric_limits<int>::max())
            return int(number);
        return number;
    }
    case QJsonValue::String: {
        const QString text = json.toString();
        if (text == QLatin1String("#nan"))
            return std::numeric_limits<double>::quiet_NaN();
        if (text == QLatin1String("#inf"))
            return std::numeric_limits<double>::infinity();
        if (text == QLatin1String("#-inf"))
            return -std::numeric_limits<double>::infinity();
        if (text == QLatin1String("#invalid"))
            return TPrefValue();
        // Drops the five characters of the prefix: "#bin:ab" gives two bytes, "#bin:" alone gives
        // empty data.
        if (text.startsWith(QLatin1String("#bin:")))
            return TPrefValue::binary(text.mid(5).toUtf8());
        return text;
    }
    case QJsonValue::Array: {
        TPrefValue list = TPrefValue::list();
        for (const QJsonValue item : json.toArray())
            list.append(fromJson(item));
        return list;
    }
    case QJsonValue::Object: {
        TPrefValue dictionary = TPrefValue::dictionary();
        const QJsonObject object = json.toObject();
        // QJsonObject gives its keys in sorted order, so "a" is set before "a.b" whatever their
        // order in the input.
        for (auto it = object.begin(); it != object.end(); ++it)
            dictionary.setPath(it.key(), fromJson(it.value()));
        return dictionary;
    }
    case QJsonValue::Undefined:
        break;
    }
    return TPrefValue();
}

// The number of lines format() gives: one per value that is not a dictionary, nested ones too.
qsizetype leafCount(const TPrefValue &dictionary)
{
    qsizetype count = 0;
    // A list counts once however many items it has, and an empty dictionary adds nothing:
    // {"a":1,"b":{"c":2,"d":[3,4]}} gives 3.
    for (const TPrefValue &value : dictionary.children())
        count += value.type() == TPrefValue::Dictionary ? leafCount(value) : 1;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Both selector bytes must be there; with fewer, size - 2 below would wrap round.
    if (size < 2)
        return 0;
    static const QLocale locales[] = {QLocale::c(), QLocale(QStringLiteral("en_US")), QLocale(QStringLiteral("de_DE")),
                                      QLocale(QStringLiteral("fa_IR")), QLocale(QStringLiteral("ar_EG"))};
    static const QStringConverter::Encoding encodings[] = {QStringConverter::System, QStringConverter::Latin1,
                                                           QStringConverter::Utf8, QStringConverter::Utf16LE};
    // The remainder keeps each byte within its table: 7 % 5 picks entry 2, de_DE.
    const QLocale &locale = locales[data[0] % std::size(locales)];
    const QStringConverter::Encoding encoding = encodings[data[1] % std::size(encodings)];
    const QJsonDocument json =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2)));
    TPrefValue root = TPrefValue::dictionary();
    // JSON that doesn't parse is neither object nor array, so the checks then run on an empty
    // dictionary.
    if (json.isObject())
        root = fromJson(json.object());
    else if (json.isArray())
        root.insert(QStringLiteral("list"), fromJson(json.array()));

    const QString text = PreferencesText::format(root, locale);
    FUZZ_CHECK(text.isEmpty() || text.endsWith(QLatin1String("\r\n")), text);
    // At least, not exactly: a key or string may hold " : " itself, as in {"a : b":1}.
    FUZZ_CHECK(text.count(QLatin1String(" : ")) >= leafCount(root), text);

    const TPrefValue sorted = root.sortedKeys();
    FUZZ_CHECK(sorted.keys().size() == root.keys().size(), text);
    FUZZ_CHECK(std::is_sorted(sorted.keys().begin(), sorted.keys().end()), text);
    for (size_t i = 0; i < root.keys().size(); ++i)
        if (!root.keys()[i].contains(QLatin1Char('.')))
            FUZZ_CHECK(root.value(root.keys()[i]).type() == root.children()[i].type(), root.keys()[i]);
    // Sorting may only move text about, so the length has to stay the same.
    const QString sortedText = PreferencesText::format(sorted, locale);
    FUZZ_CHECK(sortedText.size() == text.size(), sortedText);

    PreferencesText::valueText(root, locale);
    const QByteArray bytes = PreferencesText::encode(text, encoding);
    // Holds both ways: empty text gives no bytes, not even a byte order mark, and other text gives
    // at least one.
    FUZZ_CHECK(text.isEmpty() == bytes.isEmpty(), text);
    return 0;
}
