// The handful of POSIX calls the shared tests make, for their Windows build
// (mingw-w64 has most of the rest in its own unistd.h). Programs are started
// through support/process.h, which has a Windows side of its own.
#pragma once

#include <direct.h>
#include <process.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#ifdef __cplusplus
inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && getenv(name)) return 0;
    return _putenv_s(name, value);
}
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }

// A fresh folder from a template ending in XXXXXX, as mkdtemp makes one.
inline char* mkdtemp(char* tmpl) {
    const size_t n = strlen(tmpl);
    if (n < 6 || strcmp(tmpl + n - 6, "XXXXXX") != 0) return nullptr;
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        unsigned v =
            static_cast<unsigned>(_getpid()) * 7919u + static_cast<unsigned>(time(nullptr)) + ++counter;
        for (size_t i = n - 6; i < n; ++i, v /= 36) tmpl[i] = "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36];
        if (_mkdir(tmpl) == 0) return tmpl;
    }
    return nullptr;
}
#endif
