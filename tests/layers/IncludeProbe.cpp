// One include, compiled with a library's own include paths: whether that library can reach it.
#include PROBE_HEADER
