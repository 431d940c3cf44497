/*
 * Makes a list of wanted sheet names valid and distinct, keeping their order. Each name is cleaned
 * by itself, then numbered if its case-folded form is already taken.
 */
#include "platform/sheet/SheetNames.h"

#include <QSet>

namespace sheet {

namespace {

constexpr int maxNameLength = 31;

QString cleaned(const QString &name, int position)
{
    QString out;
    for (const QChar c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.category() == QChar::Other_Control)
            out += QLatin1Char('_');
        else
            out += c;
    }
    // Excel refuses a name that begins or ends with an apostrophe.
    while (out.startsWith(QLatin1Char('\'')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('\'')))
        out.chop(1);
    out = out.trimmed().left(maxNameLength);
    // Names go by their place in the list: an empty first one becomes "Sheet1".
    if (out.isEmpty())
        out = QStringLiteral("Sheet%1").arg(position + 1);
    return out;
}

} // namespace

QStringList ValidSheetNames(const QStringList &wanted)
{
    QStringList names;
    QSet<QString> taken;
    for (int i = 0; i < wanted.size(); ++i) {
        const QString base = cleaned(wanted.at(i), i);
        QString name = base;
        for (int n = 2; taken.contains(name.toCaseFolded()); ++n) {
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            // The base is shortened to fit the suffix: " (2)" takes 4 characters, leaving 27 of
            // the 31.
            name = base.left(maxNameLength - suffix.size()) + suffix;
        }
        taken.insert(name.toCaseFolded());
        names << name;
    }
    return names;
}

} // namespace sheet
