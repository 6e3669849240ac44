#pragma once
// What the targets share: a property that must hold, or the run stops with the input saved.

#include <QString>

#include <cstdio>
#include <cstdlib>

// A failed property aborts: libFuzzer keeps the input as a crash and prints the message above it.
#define FUZZ_CHECK(condition, what)                                                                  \
    do {                                                                                             \
        if (!(condition)) {                                                                          \
            std::fprintf(stderr, "property failed: %s (%s)\n", #condition, qPrintable(QString(what))); \
            std::abort();                                                                            \
        }                                                                                            \
    } while (false)
