#pragma once
// How a page's renderer ended.

enum class TRenderProcessEnd {
    AbnormalTermination, // exited with a code other than 0
    Killed,              // by a signal (the out-of-memory killer's included)
    Crashed,
};
