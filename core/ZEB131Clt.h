#pragma once

// The process entry: start-up checks, data module, login, main window, message loop.
int StartProgram(int argc, char *argv[]);
