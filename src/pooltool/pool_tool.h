// bimix-pool: the start-up, the options and the choice between the exact
// pooling and the chain of BimixD runs.
#pragma once

[[noreturn]] void RunPoolTool(int argc, char** argv);
