// BimixD: the console program.
#include "driver/run.h"
#include "programs/console_program.h"

int main(int argc, char** argv) { Run(ConsoleProgram, argc, argv); }
