#pragma once

#include <QFont>
#include <QStringList>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

// The pieces of box's text shown underlined, as the box lays them out (its highlighting included).
inline QStringList ShownLinks(const QTextEdit *box)
{
    QStringList links;
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange &range : block.layout()->formats())
            if (range.format.fontUnderline())
                links << block.text().mid(range.start, range.length);
    return links;
}
