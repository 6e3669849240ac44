#pragma once
// What assistive technologies see of the program's own windows. Qt gives a window built on a plain
// QWidget the role of a client area ("filler" to a screen reader), so the main window would not be
// announced as a window; the factory installed here gives such top-level windows the window role
// and their title as name, and panels the role of a panel rather than of a frame. UI thread.

class TAccessibility
{
public:
    // Once, after the application object exists; further calls do nothing.
    static void install();
};
