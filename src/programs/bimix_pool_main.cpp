// bimix-pool: pools any number of sample statistics files exactly.
#include "pooltool/pool_tool.h"

int main(int argc, char** argv) { return RunPoolTool(argc, argv); }
