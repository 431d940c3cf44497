#pragma once

#include "core/kit/ModuleWindow.h"

class QTextBrowser;

// "升级日志": the version history shipped with the program (TP_updatelog13.1.txt in the program
// folder), read-only, with its notice in green and the heads of its versions in red or maroon.
class TFrm_Clt_UpdateLog : public ModuleWindow
{
    Q_OBJECT
public:
    explicit TFrm_Clt_UpdateLog(QWidget *parent = nullptr);

    QTextBrowser *RichEdit1;

    // The history file of this version.
    static QString UpdateLogPath();

private:
    void FormShow();
};

// Registers "TFrm_Clt_UpdateLog" for the help command "升级日志".
void RegisterUpdateLogForm();
