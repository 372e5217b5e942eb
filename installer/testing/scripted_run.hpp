#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/temp_drive.hpp"
#include "ui/scripted/scripted_toolkit.hpp"

// Whole runs of the program through the scripted port, for tests that look
// at the calls a run made and the disk it left.
namespace installer::testing {

// A game definition file that lists one picture folder.
inline const std::string kGamedef =
    "name=Lumetra\r\nimagedirlist=['C:/ExtraImages/Cats',]\r\nsound=on\r\n";

// What a run did: its calls, and how many of the user's answers it left.
struct Ran {
  std::vector<std::string> calls;
  std::size_t answers_left = 0;
};

// The program's run with no argument and the scenario tests' fitter, the user
// giving these answers in turn.
Ran run_answering(const std::vector<ui::ScriptedToolkit::Answer>& answers);

// Whether the run made that call.
bool asked(const Ran& ran, const std::string& call);

// The files directly in a folder of drive C:, by name.
std::map<std::string, std::string> files_in(const platform::testing::TempDrive& drive,
                                            const std::string& folder);

// A small picture of its own bytes for each number.
std::string numbered_picture(int n);

}  // namespace installer::testing
