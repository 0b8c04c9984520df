// Where the program looks for the page it serves to browsers as a host,
// in the order tried: a build's (make web builds it beside the program's
// build folder), then the installed copy beside the program, then where it
// was configured to be installed.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> SiteFolders();
