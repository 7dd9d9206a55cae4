// Runs a piece of a test on a thread with a small stack (512 KiB), so that code which
// recursed once per level of a deep document would overflow it and crash, instead of
// passing on the 8 MiB of a main thread.
#pragma once

#include <functional>

void run_on_small_stack(const std::function<void()>& work);
