// The one way the program reports a failure to start: a message box and exit
// status 1. Start-up and the loaders of the sprites and the sounds use it.
#pragma once

// Shows "<what>\n<detail>\n" through the library's message box and exits with
// status 1. Both texts are passed as arguments, never as a format.
[[noreturn]] void fail_startup(const char *what, const char *detail);
