// The settings qrcl takes from its environment: QRCL_MEMORY (the memory
// budget of picture making) and QRCL_THREADS (the threads of the picture
// engines). A value given but not readable would be passed over in silence
// and the run would go on with the default (a budget of half the memory,
// every core), so it stops the run before anything is made.
#pragma once

#include <string>
#include <vector>

// One message for each of the two settings that is set (not empty) but
// cannot be read, naming it, its value and the forms that are read; empty
// when both can be used.
std::vector<std::string> EnvironmentSettingProblems();
