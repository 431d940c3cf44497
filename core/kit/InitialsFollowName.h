#pragma once

#include <QString>

#include <functional>

class QLineEdit;

// What an editor does to its name before the initials follow it (the payee editor's).
struct NameRule {
    // Applied to the name box's text when the operator leaves that box; none when empty.
    std::function<QString(const QString &name)> tidyOnLeaving{};
    // The initials come from the name without its surrounding spaces.
    bool trimmed = false;
};

// An editor's initials box follows its name box: when either is left with the initials empty and a
// name in the name box (typed, pasted or proposed), the initials are made from the name; a name
// dropped into the box while the operator is elsewhere fills them at once. Initials the operator
// typed stay his.
void InitialsFollowName(QLineEdit *name, QLineEdit *initials, NameRule rule = {});
