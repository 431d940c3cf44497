#pragma once

class QLineEdit;

// An editor's initials box follows its name box: when either is left with the initials empty and a
// name typed, the initials are made from the name. Initials the operator typed stay his.
void InitialsFollowName(QLineEdit *name, QLineEdit *initials);
