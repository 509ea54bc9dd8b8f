#pragma once

#include <windows.h>

// A function of a system DLL that the program needs only now and then, such as the
// shell's: the DLL is loaded at the first call for it rather than with the program, so
// that starting costs nothing for it. nullptr when the DLL or the function is missing.
template <typename Function> Function* SystemFunction(const wchar_t* dll, const char* name)
{
    // A system DLL of the known ones: the name alone finds the system's copy.
    const HMODULE module = LoadLibraryW(dll);
    return module == nullptr
               ? nullptr
               : reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
