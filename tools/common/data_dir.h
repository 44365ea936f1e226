// data_dir.h: where raywalk and raywalk-replay read their data set from.
//
// --data DIR when given; else the current directory when it holds tables.dat;
// else data/ beside the executable when it does (a build's own data set,
// build/data beside build/raywalk); else the installed data set,
// ../share/raywalk from the executable's own directory (/proc/self/exe), so
// that an install under any prefix finds its own. The choice goes to Sys_SetDataDirectory: the
// loaders read from there, while every output is named from the directory the program was started
// in.
#pragma once

#include <string>

// Chooses the data directory. `given` is --data's value (empty when absent).
// Returns 0 when it is set; else prints a message beginning with programName
// and returns the exit status: `givenFailStatus` when `given` cannot be opened
// as a directory, 1 when no data set was found.
int UseDataDirectory(const std::string& given, int givenFailStatus);

// The data directory chosen by UseDataDirectory, as an absolute path (the
// current directory before it is called).
std::string DataDirectoryInUse();

// The installed data set's directory, from /proc/self/exe (empty when that
// cannot be read).
std::string InstalledDataDirectory();
// data/ in the executable's own directory (empty when that cannot be read).
std::string BesideDataDirectory();
// The --data option's help, the same in every program that reads a data set.
inline constexpr const char* kDataOptionHelp =
    "Read the data set from DIR (default: the current directory when it holds tables.dat, "
    "else data/ beside the program when it does, else the installed data set)";
// The installed data set's file `name` when it exists, else `fallback`: the
// tools' defaults, which name files of the build tree when not installed.
std::string InstalledDataFileOr(const char* name, const std::string& fallback);
