// The capture tool's main under another name (capture_main), for the targets that run the tool in
// a child process per input: the replay build's copy of what the fuzzing build compiles with a
// definition.
#define main capture_main
#include "tools/capture/main.cpp"
