#pragma once
// The engine's preferences as a tree of values, and their text form for "Save preferences as...".
// A value is what the engine's own preference values are: null, bool, int, double, string, binary,
// list or dictionary. Dictionaries keep their keys in insertion order; sortedKeys() gives the
// order in which the engine lists them (sorted). Plain values, usable on any thread.

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringConverter>

#include <vector>

class TPrefValue
{
public:
    enum Type { Invalid, Null, Bool, Int, Double, String, Binary, List, Dictionary };

    TPrefValue() = default; // invalid
    TPrefValue(bool value) : m_type(Bool), m_bool(value) {}
    TPrefValue(int value) : m_type(Int), m_int(value) {}
    TPrefValue(double value) : m_type(Double), m_double(value) {}
    TPrefValue(const QString &value) : m_type(String), m_string(value) {}
    TPrefValue(const char *value) = delete; // say QStringLiteral: no silent conversion to bool

    static TPrefValue null();
    // The text shows only that a value is binary, so its bytes are not kept.
    static TPrefValue binary(const QByteArray &data);
    static TPrefValue list(const std::vector<TPrefValue> &items = {});
    static TPrefValue dictionary();

    Type type() const { return m_type; }
    bool toBool() const { return m_bool; }
    int toInt() const { return m_int; }
    double toDouble() const { return m_double; }
    QString toString() const { return m_string; }

    // List: the items. Dictionary: the values, in the order of keys().
    const std::vector<TPrefValue> &children() const { return m_children; }
    const std::vector<QString> &keys() const { return m_keys; }
    void append(const TPrefValue &item); // list only

    // Dictionary only: sets key (replacing its value in place when present).
    void insert(const QString &key, const TPrefValue &value);
    // Dictionary only: sets the value at a dotted path, making the dictionaries on the way.
    void setPath(const QString &path, const TPrefValue &value);
    // The value at a dotted path; invalid when there is none.
    TPrefValue value(const QString &path) const;

    // A copy with every dictionary's keys sorted, nested ones too.
    TPrefValue sortedKeys() const;

private:
    TPrefValue *child(const QString &key);

    Type m_type = Invalid;
    bool m_bool = false;
    int m_int = 0;
    double m_double = 0;
    QString m_string;
    std::vector<QString> m_keys;
    std::vector<TPrefValue> m_children;
};

namespace PreferencesText {

// The text of a dictionary: one "path : value" line per value, each ending with CR LF, in the
// dictionary's key order. Nested keys are joined with "."; a dictionary gives no line of its own.
// Doubles use locale's decimal separator (digits stay ASCII).
QString format(const TPrefValue &root, const QLocale &locale);
// One value as it stands after " : " (a dictionary: its own lines, comma-separated).
QString valueText(const TPrefValue &value, const QLocale &locale);
// The file's bytes: text in the given 8-bit encoding, no byte-order mark. Characters it cannot
// represent become the encoder's replacement ("?").
QByteArray encode(const QString &text, QStringConverter::Encoding encoding = QStringConverter::System);

} // namespace PreferencesText
