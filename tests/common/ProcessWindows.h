// The top-level windows a process owns, by class: how the Windows test tiers find what a
// program shows.
#pragma once

#include <windows.h>

#include <vector>

std::vector<HWND> ProcessWindows(DWORD ProcessId, const char* ClassName);
