// The program's entry: options, report mode, and the interactive start-up and main loop.
#pragma once

int RunProgram(int argc, char** argv);
