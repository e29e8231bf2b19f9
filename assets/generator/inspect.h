// Loads the generated files back with Allegro's own loaders and prints what it found,
// one "file.key value" line per fact, for the asset tests to check.
#pragma once

#include <string>

int inspect_run_dir(const std::string &dir);
