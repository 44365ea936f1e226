// version.h: the project's one version, for every program and the page.
#pragma once

#ifndef RAYWALK_VERSION
#error "RAYWALK_VERSION comes from CMake (the raywalk_version target)"
#endif

inline constexpr const char* kRaywalkVersion = RAYWALK_VERSION;
