#pragma once

#include <QObject>

// The login of an operator. Until the login window exists, the start-up logs in the first active
// administrator that may log in, so the program can be run end to end.
class TFrm_Clt_LoginUser : public QObject
{
    Q_OBJECT
public:
    explicit TFrm_Clt_LoginUser(QObject *owner = nullptr);

    int Mode = 1;  // 1 start-up, 2 change of operator, 3 lock
    // Logs the operator in; sets LoginOkFlag and the session on success.
    int ShowModal();
};
