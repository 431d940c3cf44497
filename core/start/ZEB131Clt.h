#pragma once

#include <QString>

// The process entry: start-up checks, data module, login, main window, message loop.
int StartProgram(int argc, char *argv[]);

// True when the three data files exist; otherwise shows the message of the first missing one.
bool CheckDataFiles();
// Creates the data module Clt_DM1; a failure is shown as "系统启动失败！详细信息：" and its message.
bool CreateDataModule();
// False, after its message naming the file, when config.ini is too large to be a settings file.
bool CheckConfigFile();
// True when the data file opens with its key and the program folder and the data file can be
// written. Otherwise logs the cause, writes it to stderr as well (a log in a read-only folder is
// lost) and shows the message: the folder or file that cannot be written by name, else the fixed
// engine text.
bool CheckDatabaseEngine();
// After an administrator's login, while the oldest company row still carries the shipped name, asks
// for the company information (when the administration subsystem registered its form).
void AskCompanyInfoAtStartup();
