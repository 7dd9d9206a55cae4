// The Windows console program: the command line, beside the window program.
#include "app/command_line.h"
#include "platform/console.h"
#include "platform/limits.h"

int main(int argc, char** argv) {
  platform::give_back_large_blocks();
  return run_command_line(platform::program_name(argc, argv), platform::arguments(argc, argv));
}
