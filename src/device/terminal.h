// Whether the program's standard streams reach a person: progress lines go only to a terminal.
#pragma once

// True when standard error is a terminal (not a file, a pipe or closed).
bool StandardErrorIsTerminal();
