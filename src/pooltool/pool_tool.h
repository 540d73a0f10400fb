// bimix-pool: the start-up, the options, the lists of names, and the choice
// between the exact pooling and the chain of BimixD runs.
#pragma once

// Runs bimix-pool with the parameters of main; gives the exit code.
int RunPoolTool(int argc, char** argv);
