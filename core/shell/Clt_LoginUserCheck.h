#pragma once

#include "core/session/Globals.h"

#include <QString>
#include <QVariant>

// The database side of the login: who may log in with what, the session a login builds, and the
// remembered login of the workstation (xt_userloginpwd). Runs on a worker.

struct LoginRequest {
    QString name;           // the operator box's text
    int staffId = 0;        // the chosen staff row (the box's tag); 0: match by name
    QString password;       // what was typed
    // The password box still shows the remembered placeholder: rememberedToken must have been made
    // for this staff row with the digest it holds now (or the row has no password at all).
    bool useRememberedToken = false;
    QString rememberedToken;
};

struct LoginResult {
    QString error;              // empty: the login succeeded
    SessionInfo session;        // complete when error is empty
    QVariant storedPassword;    // the row's loginpwd after the login (a digest, or NULL)
};

// Matches the request against the active staff rows that may log in and, on a match, builds the
// whole session (rights included). A plain-text password of an older file that matched is
// replaced by its digest. A failure after the password matched fails the login with its cause
// logged; nothing is published here.
LoginResult CheckLogin(const LoginRequest &request);

struct RememberedLogin {
    QString name;
    // The remembered token (see MakeRememberedToken) while it still opens the login, an older
    // file's plain-text password, or empty. A digest that an older file remembered is dropped.
    QString pwd;
    int staffId = 0;  // the staff row the name stands for, 0 when that is not clear
};
// The remembered login (first row of xt_userloginpwd by name); empty when there is none or on a
// failure (logged).
RememberedLogin LoadRememberedLogin();
// Stores the remembered login (the name and a fresh token for the operator staffId, whose loginpwd
// is storedPassword), or blanks it; writes the row when it is missing. Empty text, or the failure
// (logged).
QString SaveRememberedLogin(bool remember, const QString &name, int staffId, const QVariant &storedPassword);
