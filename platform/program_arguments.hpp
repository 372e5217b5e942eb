#pragma once

#include <string>
#include <vector>

namespace platform {

// The program's arguments (without its own name) as UTF-8. On Windows they
// are read from the system's UTF-16 command line, split as the C runtime
// splits it, so that a file named outside the ANSI code page
// (C:\Spiele\Müller\gamedll.dll) arrives whole; elsewhere they are argv.
std::vector<std::string> program_arguments(int argc, char** argv);

// Makes what the program writes to a console read as the UTF-8 it is (on
// Windows, the console's code page; elsewhere nothing to do).
void write_console_as_utf8();

}  // namespace platform
