// tables.cpp: tables.dat. (stub: being written)
#include "assets/assets.h"

bool WriteTablesFile(const std::string&) {
    return true;
}
