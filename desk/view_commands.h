// ZVLeitor's views of a catalogue: frota, loja, redes and comparar. Each
// opens an existing catalogue only and returns a ReaderStatus: 0 shown,
// 1 shown but something asked could not be done (a page not written, a
// bundle not found), 2 the catalogue cannot be used.
#pragma once

// The arguments after the command's name, as typed; -1 when they are not
// the command's (the caller shows the usage).
int runViewCommand(const char* command, const char* const* arguments, int count);

// Whether command names one of the views.
bool isViewCommand(const char* command);
