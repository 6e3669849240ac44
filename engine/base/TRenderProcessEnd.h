#pragma once
// How a page's renderer ended.

enum TRenderProcessEnd : int {
    TS_ABNORMAL_TERMINATION, // exited with a code other than 0
    TS_PROCESS_WAS_KILLED,   // by a signal (the out-of-memory killer's included)
    TS_PROCESS_CRASHED,
};
