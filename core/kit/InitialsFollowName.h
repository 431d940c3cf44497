#pragma once

class QLineEdit;

// An editor's initials box follows its name box: when either is left with the initials empty and a
// name in the name box (typed, pasted or proposed), the initials are made from the name; a name
// dropped into the box while the operator is elsewhere fills them at once. Initials the operator
// typed stay his.
void InitialsFollowName(QLineEdit *name, QLineEdit *initials);
