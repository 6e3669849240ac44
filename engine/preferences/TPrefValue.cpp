#include "engine/preferences/TPrefValue.h"

#include <QStringList>
#include <QStringEncoder>

#include <algorithm>
#include <numeric>

TPrefValue TPrefValue::null()
{
    TPrefValue value;
    value.m_type = Null;
    return value;
}

TPrefValue TPrefValue::binary(const QByteArray &)
{
    TPrefValue value;
    value.m_type = Binary;
    return value;
}

TPrefValue TPrefValue::list(const std::vector<TPrefValue> &items)
{
    TPrefValue value;
    value.m_type = List;
    value.m_children = items;
    return value;
}

TPrefValue TPrefValue::dictionary()
{
    TPrefValue value;
    value.m_type = Dictionary;
    return value;
}

void TPrefValue::append(const TPrefValue &item)
{
    Q_ASSERT(m_type == List);
    m_children.push_back(item);
}

TPrefValue *TPrefValue::child(const QString &key)
{
    const auto it = std::find(m_keys.begin(), m_keys.end(), key);
    return it == m_keys.end() ? nullptr : &m_children[size_t(it - m_keys.begin())];
}

void TPrefValue::insert(const QString &key, const TPrefValue &value)
{
    Q_ASSERT(m_type == Dictionary);
    if (TPrefValue *existing = child(key)) {
        *existing = value;
        return;
    }
    m_keys.push_back(key);
    m_children.push_back(value);
}

void TPrefValue::setPath(const QString &path, const TPrefValue &value)
{
    const int dot = path.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        insert(path, value);
        return;
    }
    const QString key = path.left(dot);
    TPrefValue *next = child(key);
    if (!next || next->type() != Dictionary) {
        insert(key, dictionary());
        next = child(key);
    }
    next->setPath(path.mid(dot + 1), value);
}

TPrefValue TPrefValue::value(const QString &path) const
{
    const TPrefValue *node = this;
    for (const QString &key : path.split(QLatin1Char('.'))) {
        if (node->m_type != Dictionary)
            return {};
        const auto it = std::find(node->m_keys.begin(), node->m_keys.end(), key);
        if (it == node->m_keys.end())
            return {};
        node = &node->m_children[size_t(it - node->m_keys.begin())];
    }
    return *node;
}

TPrefValue TPrefValue::sortedKeys() const
{
    TPrefValue copy = *this;
    for (TPrefValue &item : copy.m_children)
        item = item.sortedKeys();
    if (m_type != Dictionary)
        return copy;
    std::vector<size_t> order(m_keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [this](size_t a, size_t b) { return m_keys[a] < m_keys[b]; });
    TPrefValue sorted = dictionary();
    for (size_t i : order)
        sorted.insert(m_keys[i], copy.m_children[i]);
    return sorted;
}

namespace PreferencesText {

namespace {

void appendLines(QStringList &lines, const QString &prefix, const TPrefValue &dictionary, const QLocale &locale)
{
    for (size_t i = 0; i < dictionary.keys().size(); ++i) {
        const QString path = prefix.isEmpty() ? dictionary.keys()[i] : prefix + QLatin1Char('.') + dictionary.keys()[i];
        const TPrefValue &value = dictionary.children()[i];
        if (value.type() == TPrefValue::Dictionary)
            appendLines(lines, path, value, locale);
        else
            lines << path + QStringLiteral(" : ") + valueText(value, locale);
    }
}

QString doubleText(double value, const QLocale &locale)
{
    // General format, up to 15 significant digits; only the separator is the user's, so the digits
    // stay plain decimal under locales with digits of their own.
    QString text = QString::number(value, 'g', 15);
    const int point = text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        text.replace(point, 1, locale.decimalPoint());
    return text;
}

} // namespace

QString valueText(const TPrefValue &value, const QLocale &locale)
{
    switch (value.type()) {
    case TPrefValue::Null:
        return QStringLiteral("-null-");
    case TPrefValue::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TPrefValue::Int:
        return QString::number(value.toInt());
    case TPrefValue::Double:
        return doubleText(value.toDouble(), locale);
    case TPrefValue::String:
        return value.toString();
    case TPrefValue::Binary:
        return QStringLiteral("-binary-");
    case TPrefValue::List: {
        QStringList items;
        for (const TPrefValue &item : value.children())
            items << valueText(item, locale);
        return QLatin1Char('(') + QString::number(items.size()) + QStringLiteral("){") + items.join(QLatin1Char(','))
            + QLatin1Char('}');
    }
    case TPrefValue::Dictionary: {
        QStringList lines;
        appendLines(lines, QString(), value, locale);
        return lines.join(QLatin1Char(','));
    }
    case TPrefValue::Invalid:
        break;
    }
    return QStringLiteral("-invalid-");
}

QString format(const TPrefValue &root, const QLocale &locale)
{
    if (root.type() != TPrefValue::Dictionary)
        return {};
    QStringList lines;
    appendLines(lines, QString(), root, locale);
    QString text;
    for (const QString &line : std::as_const(lines))
        text += line + QStringLiteral("\r\n");
    return text;
}

QByteArray encode(const QString &text, QStringConverter::Encoding encoding)
{
    // Default flags: no byte-order mark.
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

} // namespace PreferencesText
